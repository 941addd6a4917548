#include "engine/platform/OleError.h"

#include "engine/platform/ClrException.h"

namespace kf {

HRESULT OleCheck(HRESULT result) {
    if (FAILED(result)) RaiseSafecallError(result);
    return result;
}

}  // namespace kf

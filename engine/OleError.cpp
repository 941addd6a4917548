#include "engine/OleError.h"

#include "engine/ClrException.h"

namespace kf {

HRESULT OleCheck(HRESULT result) {
    if (FAILED(result)) RaiseSafecallError(result);
    return result;
}

}  // namespace kf

#include "engine/OleError.h"

namespace kf {

HRESULT OleCheck(HRESULT result) {
    if (FAILED(result)) throw EOleSysError(result);
    return result;
}

}  // namespace kf

#include "services/OleError.h"

#include "engine/SystemError.h"

namespace kf {

EOleSysError::EOleSysError(HRESULT result)
    : EEngineError(SystemErrorText(static_cast<unsigned long>(result))), result_(result) {}

HRESULT OleCheck(HRESULT result) {
    if (FAILED(result)) throw EOleSysError(result);
    return result;
}

}  // namespace kf

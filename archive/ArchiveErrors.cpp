#include "archive/ArchiveErrors.h"

#include <new>

namespace kf::zov {

namespace {
thread_local uint32_t lastError = kArchiveErrorNone;
}

uint32_t ErrorFromResult(HRESULT result, uint32_t fallback)
{
    switch (result) {
    case S_OK:
        return kArchiveErrorNone;
    case E_OUTOFMEMORY:
        return kArchiveErrorOutOfMemory;
    case E_ABORT:
        return kArchiveErrorCancelled;
    case E_NOTIMPL:
    case CLASS_E_CLASSNOTAVAILABLE:
        return kArchiveErrorUnsupportedMethod;
    case E_INVALIDARG:
        return kArchiveErrorInvalidArgument;
    // A write that failed: 7-Zip passes the system's reason on as it is.
    case HRESULT_FROM_WIN32(ERROR_DISK_FULL):
    case HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL):
    case HRESULT_FROM_WIN32(ERROR_WRITE_FAULT):
    case HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT):
        return kArchiveErrorCannotWrite;
    default:
        return fallback;
    }
}

void Check(HRESULT result, uint32_t fallback)
{
    if (result != S_OK)
        throw ArchiveFailure(ErrorFromResult(result, fallback));
}

void SetLastArchiveError(uint32_t code) { lastError = code; }

uint32_t LastArchiveError() { return lastError; }

uint32_t CodeOfCurrentException() noexcept
{
    try {
        throw;
    } catch (const ArchiveFailure& failure) {
        return failure.Code();
    } catch (const std::bad_alloc&) {
        return kArchiveErrorOutOfMemory;
    } catch (...) {
        return kArchiveErrorFailed;
    }
}

}  // namespace kf::zov

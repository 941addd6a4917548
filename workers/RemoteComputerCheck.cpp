#include "workers/RemoteComputerCheck.h"

#include "engine/core/EngineError.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/WmiQuery.h"

#include <utility>

namespace kf {

bool WmiConnectRemote(const std::wstring& computer) {
    try {
        TWmiConnection connection(computer.empty() ? L"." : computer, L"root\\CIMV2", L"", L"",
                                  WBEM_FLAG_CONNECT_USE_MAX_WAIT);
        return true;
    } catch (const EEngineError&) {
        return false;
    }
}

namespace {

TRemoteConnect remoteConnect = WmiConnectRemote;

}  // namespace

TRemoteConnect SetRemoteConnect(TRemoteConnect connect) {
    return std::exchange(remoteConnect, connect ? connect : WmiConnectRemote);
}

std::shared_ptr<TRDPThread> TRDPThread::Start(const std::wstring& computerName) {
    std::shared_ptr<TRDPThread> check(new TRDPThread(computerName));
    // The thread's own reference: it ends with the thread, whoever waits.
    auto* own = new std::shared_ptr<TRDPThread>(check);
    check->handle_.Reset(CreateThread(nullptr, 0, ThreadProc, own, 0, nullptr));
    if (!check->handle_) {
        delete own;
        RaiseLastOSError();
    }
    return check;
}

DWORD WINAPI TRDPThread::ThreadProc(void* parameter) {
    std::unique_ptr<std::shared_ptr<TRDPThread>> own(static_cast<std::shared_ptr<TRDPThread>*>(parameter));
    TRDPThread& check = **own;
    {
        TComInit com;
        check.reachable_ = remoteConnect(check.computerName_);
    }
    check.finished_ = true;
    return 0;
}

}  // namespace kf

#pragma once
// Whether a computer answers WMI connections, asked on a thread of its own
// that the caller polls until its own time-out or a cancel. A thread the
// caller gives up on ends and frees itself.
#include "engine/core/UniqueHandle.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

namespace kf {

// Connects to "root\CIMV2" of Computer (empty: this computer) with the
// caller's account, waiting at most WMI's own longest time. COM must be
// initialised on the calling thread.
bool WmiConnectRemote(const std::wstring& computer);

// The connection the check makes (WmiConnectRemote unless a test put in
// one that hangs); gives the former one.
using TRemoteConnect = bool (*)(const std::wstring& computer);
TRemoteConnect SetRemoteConnect(TRemoteConnect connect);

class TRDPThread : public std::enable_shared_from_this<TRDPThread> {
public:
    // Starts the check of ComputerName; the thread holds a reference of its own.
    static std::shared_ptr<TRDPThread> Start(const std::wstring& computerName);
    // Signalled when the check ended.
    HANDLE Handle() const { return handle_.Get(); }
    bool Finished() const { return finished_; }
    // The answer; false until the check ended.
    bool Reachable() const { return finished_ && reachable_; }

private:
    explicit TRDPThread(std::wstring computerName) : computerName_(std::move(computerName)) {}
    static DWORD WINAPI ThreadProc(void* parameter);

    std::wstring computerName_;
    std::atomic<bool> reachable_{false}, finished_{false};
    UniqueHandle handle_;
};

}  // namespace kf

#pragma once
// Uninstall and rollback of a native install: the log set replayed from
// the newest entry to the oldest, each entry's undo operation performed,
// with a trace block per entry, weighted progress and the native error
// policy deciding on every failure.
#include <windows.h>
#include <lmcons.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The system administration back-ends, which sit above the records: the undo
// of a user, group, share, service setting or data source that an install
// made reaches them through the replay's host.
class INativeAdminUndo {
public:
    virtual ~INativeAdminUndo() = default;
    virtual NET_API_STATUS DeleteUser(const std::wstring& server, const std::wstring& name) = 0;
    virtual NET_API_STATUS DeleteGroup(const std::wstring& server, const std::wstring& name) = 0;
    virtual NET_API_STATUS DeleteShare(const std::wstring& server, const std::wstring& name) = 0;
    // Stops the service and waits for it until Stop answers true (0 or the
    // system error code).
    virtual DWORD StopService(SC_HANDLE service, const std::function<bool()>& stop) = 0;
    // Puts back the setting an undo record's fields (after the service's
    // name) hold (0 or the system error code).
    virtual DWORD RestoreServiceSetting(SC_HANDLE service, const std::vector<std::wstring>& fields) = 0;
    // The ODBC installer's removal of a data source (Request 3 or 6).
    virtual bool RemoveDataSource(WORD request, const std::wstring& driver, const std::wstring& attributes) = 0;
};

// What the replay needs of the native engine's thread.
class INativeReplayHost {
public:
    virtual ~INativeReplayHost() = default;
    virtual INativeAdminUndo& AdminUndo() = 0;
    // Adds Amount to "NATIVE_PROGRESS" and reports Text; false once the
    // thread has been asked to stop.
    virtual bool AddNativeProgress(std::wstring_view text, long long amount) = 0;
    // Decides on a failed action (Text: the error and the object): true to
    // abort; Retry to try the action again.
    virtual bool HandleOperationError(std::wstring_view text, bool& retry, DWORD errorCode) = 0;
};

// 1 when every entry was replayed, 0 when the replay stopped early (an
// abort, or with StopOnCancel a stop request). StopOnCancel is the
// uninstall; without it the replay is a rollback, which also puts back the
// files and values that the install replaced or moved. A log set that cannot be
// read or a weight that is no 32-bit integer raises EEngineError; so does,
// in an elevated process, a log set that others than the administrators
// and the process's user could have written (nothing is replayed then).
int UndoNativeLog(INativeReplayHost& host, bool stopOnCancel);

// Tells every top-level window that the environment changed (without
// waiting for windows that do not answer).
void BroadcastEnvironmentChange();

// False when the folder cannot be listed (a missing folder included).
bool IsFolderEmpty(std::wstring_view folder);

}  // namespace kf

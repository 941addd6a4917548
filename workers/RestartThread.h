#pragma once
// The worker of "Restart Applications": closes the applications that hold
// given files through the Windows Restart Manager, leaving the session open,
// and later restarts them and ends the session.
#include <windows.h>

#include <string>
#include <vector>

#include "workers/WorkerThread.h"

namespace kf {

// Inputs, set by the command before it starts the worker.
extern bool RestartShutdownMode;   // true: shut down; false: restart
extern bool RestartForce;          // also end applications that do not answer
extern std::vector<std::wstring> RestartFiles;  // the paths, expanded
// Shut down: output, the session handle as decimal text or "ERROR".
// Restart: input, the name of the variable that holds the handle.
extern std::wstring RestartSessionText;

// The Restart Manager calls the worker makes; the default binds them from
// the system's rstrtmgr.dll. Answers are the calls' error codes.
class IRestartManager {
public:
    virtual ~IRestartManager() = default;
    // False when the system has no Restart Manager.
    virtual bool Available() = 0;
    virtual DWORD StartSession(DWORD& session) = 0;
    virtual DWORD RegisterFiles(DWORD session, const std::vector<std::wstring>& files) = 0;
    // Flags: RmForceShutdown or RmShutdownOnlyRegistered.
    virtual DWORD Shutdown(DWORD session, ULONG flags) = 0;
    virtual DWORD Restart(DWORD session) = 0;
    virtual DWORD EndSession(DWORD session) = 0;
};
// Replaces the Restart Manager (tests); null restores the system's.
void SetRestartManager(IRestartManager* manager);

class TRestartThread : public TWorkerThread {
public:
    // Takes the inputs, and for a restart the session the named variable
    // holds.
    TRestartThread();

protected:
    void Execute() override;
    void PublishResults() override;

private:
    void ShutDown(IRestartManager& manager);

    bool shutdown_;
    bool force_;
    std::vector<std::wstring> files_;
    bool hasSession_ = false;  // restart: the variable held a handle
    DWORD session_ = 0;
    std::wstring result_ = L"ERROR";
};

}  // namespace kf

#pragma once
// The Run or RunOnce entry by which the setup starts again after a restart
// ("Reboot and Resume", "Reboot and Login"), and the program it names.
// Windows starts that program at the next log-on, elevated when the run
// was, with nobody there to choose it: what the entry names stays where it
// is, in a folder only the trusted may change, for as long as the entry
// exists. This object writes the entry and decides when what it names may
// go: the entry goes first.
#include "interpreter/ScriptRun.h"

#include <windows.h>

#include <string>

namespace kf {

// "Reboot and Login" resumes at every log-on until the run withdraws the
// entry, "Reboot and Resume" at the next one.
inline constexpr wchar_t kResumeAtEveryLogOnKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr wchar_t kResumeOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\";

class TResumeEntry {
public:
    // The run of the setup PackagePath starts: the entries an earlier run of
    // the product left go (this run is the one they started, or replaces
    // it), and nothing of this run is registered yet.
    void StartRun(const std::wstring& packagePath);
    // Names the program the run started from (the self-extractor, else the
    // setup) while only the trusted could change its folder, else the copy
    // of the setup it first puts in the product cache, and writes the entry
    // under Key. Raises EEngineError when the copy or the entry cannot be
    // made; nothing is registered then.
    void Register(TScriptRun& run, const wchar_t* key);
    // Windows agreed to restart: the entry and what it names belong to the
    // next log-on, whatever the rest of the run.
    void RestartAccepted() { restartAccepted_ = true; }
    // The restart did not come (Windows refused it, or the run ended before
    // asking): the entry goes.
    void Withdraw();
    // The run's end: an entry whose restart was not accepted is withdrawn.
    void EndRun();
    // Whether an entry of this run stands (its restart accepted, or its
    // withdrawal failed): what it names, the cache folders the run made,
    // stays.
    bool Stands() const { return !key_.empty(); }
    // The product cache folder of the copy of the setup this run started
    // from (the copy an earlier run made and its entry named, withdrawn by
    // StartRun, started at the log-on after the restart with the entry's
    // kResumedCopySwitch), when the folder held that copy and nothing else
    // as the run started and is the run's cache folder (PackagePath's) as
    // it ends; empty otherwise, a folder of the cache's name that a user
    // started the setup from included. Unless this run
    // names the copy again, nothing does once the run ends: what the folder
    // holds is the run's, and it goes as the cache folders the run made do.
    std::wstring StartedCopyFolder(const std::wstring& packagePath) const;

private:
    HKEY root_ = nullptr;
    std::wstring key_, name_;
    bool restartAccepted_ = false;
    std::wstring startedCopy_;
};

TResumeEntry& ResumeEntry();

}  // namespace kf

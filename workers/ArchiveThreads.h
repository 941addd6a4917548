#pragma once
// The workers of the archive commands: extraction (or a test), creation or
// update, and deletion of members, each running one archive request away
// from the main thread. The creator fills its group's inputs, starts the
// worker in its slot (WorkerSlots.h) and reads Succeeded and ErrorText once
// the slot's finished flag is set. Progress goes to the thread-progress
// variables; a "VRYN_thCancelled" of exactly "TRUE" stops the request.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workers/WorkerThread.h"

namespace kf {

struct TArchiveOutcome {
    bool Succeeded = false;
    std::wstring ErrorText;
};

struct TDirectExtractInputs {
    HWND Window = nullptr;  // also woken by every progress report
    std::wstring Archive, TargetFolder, Password;
    bool ExtractOption = false, OverwriteAll = false, TestOnly = false;
};

struct TDirectCompressInputs {
    HWND Window = nullptr;
    std::wstring Archive, Password, Switches, IncludeText, ExcludeText;
    int32_t Mode = 0, Update = 0;
};

struct TDirectDeleteInputs {
    HWND Window = nullptr;
    std::wstring Archive, Password, MembersText;
};

// The groups persist between commands (a compression keeps Mode and Update
// for the next one). Main thread only.
extern TDirectExtractInputs DirectExtractInputs;
extern TArchiveOutcome DirectExtractOutcome;
extern TDirectCompressInputs DirectCompressInputs;
extern TArchiveOutcome DirectCompressOutcome;
extern TDirectDeleteInputs DirectDeleteInputs;
extern TArchiveOutcome DirectDeleteOutcome;

// Done of Total as a percentage for a progress report: at least 1 once a
// member started, never above 100, and 100 when Total is not positive.
int32_t ArchivePercent(int64_t done, int64_t total);

// Reports Text at Percent through the thread-progress variables, wakes
// Window, and answers whether the request goes on ("VRYN_thCancelled" not
// exactly "TRUE"). For the archive library's progress callbacks: nothing
// is raised.
BOOL ReportArchiveProgress(const std::wstring& text, int32_t percent, HWND window);
// "name, 42% complete" for a member (its file name without folder).
std::wstring MemberProgressText(const wchar_t* name, int32_t percent);

// Include, exclude and member texts: items separated by "|", a quoted item
// may hold "|" and spaces (a doubled quote standing for one).
std::vector<std::wstring> SplitArchiveItems(std::wstring_view text);

class TDirectExtractMedia : public TWorkerThread {
public:
    TDirectExtractMedia();

protected:
    void Execute() override;
    void PublishResults() override { DirectExtractOutcome = outcome_; }

private:
    TDirectExtractInputs inputs_;
    TArchiveOutcome outcome_;
};

class TDirectCompressMedia : public TWorkerThread {
public:
    TDirectCompressMedia();

protected:
    void Execute() override;
    void PublishResults() override { DirectCompressOutcome = outcome_; }

private:
    TDirectCompressInputs inputs_;
    TArchiveOutcome outcome_;
};

class TDirectDeleteMedia : public TWorkerThread {
public:
    TDirectDeleteMedia();

protected:
    void Execute() override;
    void PublishResults() override { DirectDeleteOutcome = outcome_; }

private:
    TDirectDeleteInputs inputs_;
    TArchiveOutcome outcome_;
};

}  // namespace kf

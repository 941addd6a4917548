// "Schedule Task" and "Delete Scheduled Task" through the service form's
// Task Scheduler component. Neither writes a variable: a failure is
// traced (never the account's password) and the script goes on.
#include "dialogs/ServiceForm.h"
#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/SystemInfo.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"

#include <oleauto.h>

#include <array>

namespace kf {

namespace {

// Closes the scheduler however the command ends.
class TOpenScheduler {
public:
    explicit TOpenScheduler(TTaskScheduler& scheduler) : scheduler_(scheduler) {}
    ~TOpenScheduler() { scheduler_.Close(); }
    TOpenScheduler(const TOpenScheduler&) = delete;
    TOpenScheduler& operator=(const TOpenScheduler&) = delete;

private:
    TTaskScheduler& scheduler_;
};

bool IsUncName(const std::wstring& name) { return name.rfind(L"\\\\", 0) == 0; }

// Opens the scheduler of the computer of parameter 2; false when its service
// does not run. The local computer may be named without "\\" when deleting.
bool OpenFor(TTaskScheduler& scheduler, const std::wstring& computer, bool localNameAllowed) {
    if (!TTaskScheduler::EnsureServiceRunning()) return false;
    scheduler.Open();
    scheduler.SetTargetComputer(computer);
    std::wstring target = scheduler.GetTargetComputer();
    bool local = localNameAllowed && SameText(target, GetLocalComputerName());
    if (!local && !IsUncName(target)) scheduler.SetTargetComputer(L"\\\\" + target);
    return true;
}

// A time in the English (United States) format ("9:30 PM"); midnight when
// the text is none.
SYSTEMTIME StartTimeOf(const std::wstring& text) {
    DATE date = 0;
    SYSTEMTIME time{};
    if (FAILED(VarDateFromStr(const_cast<OLECHAR*>(text.c_str()), 0x409, 0, &date)) || !VariantTimeToSystemTime(date, &time)) time = {};
    return time;
}

struct TWeekday {
    const wchar_t* Name;
    WORD Mask;
};
constexpr std::array<TWeekday, 7> kWeekdays = {{{L"monday", TASK_MONDAY},
                                               {L"tuesday", TASK_TUESDAY},
                                               {L"wednesday", TASK_WEDNESDAY},
                                               {L"thursday", TASK_THURSDAY},
                                               {L"friday", TASK_FRIDAY},
                                               {L"saturday", TASK_SATURDAY},
                                               {L"sunday", TASK_SUNDAY}}};

// The first day named (in the week's order, not the text's); 0 for none.
WORD WeekdayMask(const std::wstring& text) {
    std::wstring lower = LowerCase(text);
    for (const TWeekday& day : kWeekdays)
        if (lower.find(day.Name) != std::wstring::npos) return day.Mask;
    return 0;
}

bool Exactly(const TScriptRun& run, int n) { return ParamPathOnce(run, n) == L"TRUE"; }

TTaskFlags FlagsOf(const TScriptRun& run) {
    std::wstring text = ParamPathOnce(run, 9);
    size_t bar = text.find(L'|');
    std::wstring left = text.substr(0, bar), right = bar == std::wstring::npos ? L"" : text.substr(bar + 1);
    TTaskFlags flags = IsTrueText(right.empty() ? L"TRUE" : right) ? TaskFlag(tfRunOnlyIfLoggedOn) : 0;
    if (left == L"TRUE") flags |= TaskFlag(tfInteractive);
    if (Exactly(run, 8)) flags |= TaskFlag(tfRunIfConnectedToInternet);
    return flags;
}

void SetTrigger(const TScriptRun& run, TTaskItem& task) {
    TTriggers& triggers = task.GetTriggers();
    triggers.Clear();
    TTrigger& trigger = triggers.Add();
    TRIGGER_TYPE_UNION argument{};
    if (Exactly(run, 5)) {
        trigger.SetStartTime(StartTimeOf(ParamPathOnce(run, 7)));
        if (WORD day = WeekdayMask(ParamPathOnce(run, 6))) {
            trigger.SetTriggerType(TASK_TIME_TRIGGER_WEEKLY);
            argument.Weekly = {1, day};
        } else {
            trigger.SetTriggerType(TASK_TIME_TRIGGER_DAILY);
            argument.Daily = {1};
        }
    }
    if (Exactly(run, 4)) trigger.SetTriggerType(TASK_EVENT_TRIGGER_AT_LOGON);
    if (Exactly(run, 3)) trigger.SetTriggerType(TASK_EVENT_TRIGGER_AT_SYSTEMSTART);
    SYSTEMTIME today{};
    GetLocalTime(&today);
    trigger.SetBeginDate(today);
    trigger.SetTypeArgument(argument);
    triggers.SaveAll();
}

// Parameters: 1 task name, 2 computer, 3 at system start, 4 at logon, 5 at
// a time (6 the day, 7 the time), 8 only when connected to the Internet,
// 9 interactive "|" only when logged on, 10 program, 11 working folder,
// 12 parameters, 13 account, 14 password. Account and password are taken
// as written: no path expansion folds their backslashes.
void ScheduleTask(TScriptRun& run) {
    TRedirectionOffFrame frame;
    TTaskScheduler& scheduler = ImageListPool().TaskScheduler;
    TOpenScheduler closing(scheduler);
    const std::wstring name = ExpandScriptPath(ParamLocalized(run, 1, 1));
    try {
        if (!OpenFor(scheduler, ParamPathOnce(run, 2), false)) return TraceCommandNote(run, L"the scheduler does not run");
        TTaskItem* existing = scheduler.ActivateTask(name);
        TTaskItem& task = existing ? *existing : scheduler.NewTask(name);
        if (!task.Bound()) task.Activate();
        task.SetWorkingDirectory(ParamPathOnce(run, 11));
        task.SetParameters(ParamPathOnce(run, 12));
        task.SetApplicationName(ParamPathOnce(run, 10));
        task.SetFlags(FlagsOf(run));
        SetTrigger(run, task);
        std::wstring password = ParamText(run, 14);
        task.SetAccountInformation(ParamText(run, 13), password);
        WipeText(password);
        task.Save();
    } catch (const EEngineError& error) {
        TraceCommandNote(run, {name, L": ", error.Message()});
    }
}

// Parameters: 1 task name, 2 computer.
void DeleteScheduledTask(TScriptRun& run) {
    TTaskScheduler& scheduler = ImageListPool().TaskScheduler;
    TOpenScheduler closing(scheduler);
    const std::wstring name = ParamNamedLocalizedPath(run, 1, 1, L"task");
    try {
        if (!OpenFor(scheduler, ParamPathOnce(run, 2), true)) return TraceCommandNote(run, L"the scheduler does not run");
        scheduler.DeleteTask(name);
    } catch (const EEngineError& error) {
        TraceCommandNote(run, {name, L": ", error.Message()});
    }
}

constexpr TCommandEntry kScheduledTaskCommands[] = {
    {L"Delete Scheduled Task", DeleteScheduledTask},
    {L"Schedule Task", ScheduleTask},
};

}  // namespace

std::span<const TCommandEntry> ScheduledTaskCommands() { return kScheduledTaskCommands; }

}  // namespace kf

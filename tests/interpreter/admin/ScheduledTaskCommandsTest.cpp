// "Schedule Task" and "Delete Scheduled Task" on Wine's Task Scheduler.
#include "engine/platform/ComInit.h"
#include "services/TaskScheduler.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/services/WineNamedScheduler.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

// A "Schedule Task" line: parameters 1 to 14 with the given ones set.
TLine ScheduleLine(std::vector<std::pair<int, std::wstring>> set) {
    std::vector<std::wstring> params(14);
    params[0] = L"kf-scheduled";
    params[9] = L"C:\\windows\\notepad.exe";
    for (auto& [n, value] : set) params[size_t(n - 1)] = value;
    return {L"Schedule Task", params};
}

class ScheduledTaskCommands : public testing::Test {
protected:
    // The task as the scheduler holds it now; null when there is none.
    TTaskItem* Read(TTaskScheduler& reader) {
        reader.SetActive(true);
        TTaskItem* task = reader.ActivateTask(L"kf-scheduled");
        if (task) task->Activate();
        return task;
    }
    TComInit com_;
    TWineNamedScheduler wine_;
    TScriptRunner runner_;
};

TEST_F(ScheduledTaskCommands, AWeeklyTaskRunsOnTheFirstDayOfTheWeekItNamesAtItsTimeAndIsDeletedAgain) {
    runner_.RunLines({
        {L"Set Variable", {L"PW", L"Kf#TaskSecret"}},
        ScheduleLine({{5, L"TRUE"}, {6, L"every Friday and Monday"}, {7, L"9:30 PM"}, {11, L"C:\\windows"},
                      {12, L"/p readme.txt"}, {14, L"$PW$"}}),
    });
    {
        TTaskScheduler reader(nullptr);
        TTaskItem* task = Read(reader);
        ASSERT_NE(task, nullptr);
        // No interactive part and an empty logged-on part: only when logged on.
        EXPECT_EQ(task->GetFlags(), TaskFlag(tfRunOnlyIfLoggedOn));
        ASSERT_EQ(task->GetTriggers().Count(), 1);
        const TASK_TRIGGER& trigger = task->GetTriggers().GetItem(0).Record();
        EXPECT_EQ(trigger.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
        EXPECT_EQ(trigger.Type.Weekly.rgfDaysOfTheWeek, TASK_MONDAY);
        EXPECT_EQ(trigger.wStartHour * 100 + trigger.wStartMinute, 2130);
    }
    for (const std::wstring& line : runner_.TraceLines()) EXPECT_EQ(line.find(L"Kf#TaskSecret"), std::wstring::npos);

    runner_.RunLines({{L"Delete Scheduled Task", {L"kf-scheduled", L""}},
                      {L"Delete Scheduled Task", {L"kf-scheduled", L""}}});  // a task not there: traced only
    TTaskScheduler reader(nullptr);
    EXPECT_EQ(Read(reader), nullptr);
}

TEST_F(ScheduledTaskCommands, SystemStartWinsOverLogonAndAnUnreadableTimeIsMidnight) {
    runner_.RunLines({ScheduleLine({{3, L"TRUE"}, {4, L"TRUE"}, {9, L"TRUE|FALSE"}, {8, L"TRUE"}})});
    {
        TTaskScheduler reader(nullptr);
        TTaskItem* task = Read(reader);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->GetFlags(), TaskFlag(tfInteractive) | TaskFlag(tfRunIfConnectedToInternet));
        EXPECT_EQ(task->GetTriggers().GetItem(0).Record().TriggerType, TASK_EVENT_TRIGGER_AT_SYSTEMSTART);
    }
    runner_.RunLines({ScheduleLine({{5, L"TRUE"}, {6, L"every day"}, {7, L"21h30"}})});
    {
        TTaskScheduler reader(nullptr);
        TTaskItem* task = Read(reader);
        ASSERT_NE(task, nullptr);
        const TASK_TRIGGER& trigger = task->GetTriggers().GetItem(0).Record();
        EXPECT_EQ(trigger.TriggerType, TASK_TIME_TRIGGER_DAILY);
        EXPECT_EQ(trigger.wStartHour * 100 + trigger.wStartMinute, 0);
    }
    runner_.RunLines({{L"Delete Scheduled Task", {L"kf-scheduled", L""}}});
}

}  // namespace
}  // namespace kf::test

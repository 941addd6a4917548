#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/ComInit.h"
#include "engine/platform/OleError.h"
#include "services/TaskScheduler.h"
#include "tests/engine/RaisedMessage.h"
#include "tests/engine/TestKeys.h"
#include "tests/services/WineNamedScheduler.h"

namespace kf {
namespace {

using test::RaisedMessage;

TEST(TaskNames, JobIsAddedOnceInAnyCaseAndTakenOffForMessages) {
    const struct {
        const wchar_t* Name;
        const wchar_t* WithJob;
        const wchar_t* WithoutJob;
    } cases[] = {
        {L"Backup", L"Backup.job", L"Backup"},
        {L"Backup.job", L"Backup.job", L"Backup"},
        {L"Backup.JOB", L"Backup.JOB", L"Backup"},
        {L"Backup.jobs", L"Backup.jobs.job", L"Backup.jobs"},
        {L"job", L"job.job", L"job"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TaskNameWithJob(c.Name), c.WithJob) << c.Name;
        EXPECT_EQ(TaskNameWithoutJob(c.Name), c.WithoutJob) << c.Name;
    }
}

TEST(TaskFlags, EachElementIsItsSystemFlag) {
    const struct {
        TTaskFlagKind Kind;
        DWORD System;
    } cases[] = {{tfInteractive, TASK_FLAG_INTERACTIVE},
                 {tfHidden, TASK_FLAG_HIDDEN},
                 {tfRunOnlyIfLoggedOn, TASK_FLAG_RUN_ONLY_IF_LOGGED_ON},
                 {tfDontStartIfOnBatteries, TASK_FLAG_DONT_START_IF_ON_BATTERIES},
                 {tfRunIfConnectedToInternet, TASK_FLAG_RUN_IF_CONNECTED_TO_INTERNET}};
    for (const auto& c : cases) {
        EXPECT_EQ(TaskFlagsToSystem(TaskFlag(c.Kind)), c.System) << c.Kind;
        EXPECT_EQ(TaskFlagsFromSystem(c.System), TaskFlag(c.Kind)) << c.Kind;
    }
    EXPECT_EQ(TaskFlagsFromSystem(TaskFlagsToSystem(0x0FFF)), 0x0FFF);
}

class TaskSchedulerTest : public testing::Test {
protected:
    TComInit com_;
};

TEST_F(TaskSchedulerTest, WithoutTheSchedulerEveryCallSaysItIsNotRunning) {
    TTaskScheduler scheduler(nullptr);
    EXPECT_FALSE(scheduler.Active());
    EXPECT_EQ(scheduler.GetTargetComputer(), L"");
    const std::function<void()> calls[] = {
        [&] { scheduler.SetTargetComputer(L""); }, [&] { scheduler.Refresh(); },
        [&] { scheduler.ActivateTask(L"kf-none"); }, [&] { scheduler.NewTask(L"kf-none"); },
        [&] { scheduler.DeleteTask(L"kf-none"); }};
    for (const auto& call : calls)
        EXPECT_EQ(RaisedMessage<ESchedulerError>(call), L"Task Scheduler service is not running.");
}

TEST_F(TaskSchedulerTest, OpensTheLocalSchedulerAndRaisesForAnUnreachableComputer) {
    TTaskScheduler scheduler(nullptr);
    scheduler.SetActive(true);
    ASSERT_TRUE(scheduler.Active());
    scheduler.SetTargetComputer(L"");
    EXPECT_TRUE(scheduler.GetTargetComputer().starts_with(L"\\\\")) << scheduler.GetTargetComputer();
    EXPECT_THROW(scheduler.SetTargetComputer(L"\\\\kf-no-such-host"), EOleSysError);
    scheduler.SetActive(false);
    EXPECT_FALSE(scheduler.Active());
}

// Wine takes no work-item name with a dot: the ".job" names fail there, and
// the failure is raised, never taken for a made task.
TEST_F(TaskSchedulerTest, AWorkItemNameTheSchedulerRefusesIsRaised) {
    TTaskScheduler scheduler(nullptr);
    scheduler.SetActive(true);
    EXPECT_THROW(scheduler.NewTask(L"kf-refused"), EOleSysError);
    EXPECT_EQ(scheduler.Count(), 0);
    EXPECT_EQ(scheduler.ActivateTask(L"kf-refused"), nullptr);
}

// Wine's scheduler service reads a saved task file for a moment after it
// was written; a deletion in that moment meets a sharing violation.
void DeleteOnceReleased(TTaskScheduler& scheduler, const std::wstring& name) {
    for (int attempt = 0;; ++attempt) {
        try {
            return scheduler.DeleteTask(name);
        } catch (const EOleSysError& error) {
            if (error.ErrorCode() != HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) || attempt == 40) throw;
            Sleep(50);
        }
    }
}

// From here on the tasks are Wine's own, reached with the names Wine takes.
// Their names are the test process's own: the tasks folder is the prefix's.
class WineTaskTest : public TaskSchedulerTest {
protected:
    void TearDown() override {
        TTaskScheduler cleaner(nullptr);
        cleaner.SetActive(true);
        for (const std::wstring& name : made_) {
            try {
                DeleteOnceReleased(cleaner, name);
            } catch (const EOleSysError&) {  // deleted by the test itself
            }
        }
    }
    TTaskItem& Make(TTaskScheduler& scheduler, const std::wstring& name) {
        made_.push_back(name);
        TTaskItem& item = scheduler.NewTask(name);
        item.SetApplicationName(L"C:\\windows\\notepad.exe");
        item.Save();
        return item;
    }
    test::TWineNamedScheduler wine_;
    std::vector<std::wstring> made_;
};

using test::OwnName;

TEST_F(WineTaskTest, ANewTaskIsSavedWithItsSettingsAndTriggerAndFoundAgain) {
    TTaskScheduler scheduler(nullptr);
    scheduler.SetActive(true);
    const std::wstring name = OwnName(L"kf-life");
    made_.push_back(name);
    TTaskItem& item = scheduler.NewTask(name);
    EXPECT_EQ(wine_.Calls,
              (std::vector<std::wstring>{L"Activate " + name + L".job", L"NewWorkItem " + name + L".job"}));
    EXPECT_EQ(item.Name(), name + L".job");
    EXPECT_EQ(item.GetFlags(), TaskFlag(tfDontStartIfOnBatteries) | TaskFlag(tfKillIfGoingOnBatteries));
    item.SetFlags(TaskFlag(tfInteractive) | TaskFlag(tfRunOnlyIfLoggedOn));
    item.SetApplicationName(L"C:\\windows\\notepad.exe");
    item.SetParameters(L"/p readme.txt");
    item.SetWorkingDirectory(L"C:\\windows");
    TTrigger& trigger = item.GetTriggers().Add();
    trigger.SetTriggerType(TASK_TIME_TRIGGER_WEEKLY);
    trigger.SetBeginDate(SYSTEMTIME{2026, 12, 0, 12, 0, 0, 0, 0});
    trigger.SetStartTime(SYSTEMTIME{0, 0, 0, 0, 14, 30, 59, 0});
    TRIGGER_TYPE_UNION weekly{};
    weekly.Weekly = {1, TASK_MONDAY};
    trigger.SetTypeArgument(weekly);
    item.GetTriggers().SaveAll();
    item.Save();

    TTaskScheduler again(nullptr);
    again.SetActive(true);
    TTaskItem* found = again.ActivateTask(name + L".JOB");
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->Bound());
    found->Activate();
    EXPECT_EQ(found->GetFlags(), TaskFlag(tfInteractive) | TaskFlag(tfRunOnlyIfLoggedOn));
    ASSERT_EQ(found->GetTriggers().Count(), 1);
    const TASK_TRIGGER& record = found->GetTriggers().GetItem(0).Record();
    EXPECT_EQ(record.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
    EXPECT_EQ(record.Type.Weekly.rgfDaysOfTheWeek, TASK_MONDAY);
    EXPECT_EQ(record.wBeginYear * 10000 + record.wBeginMonth * 100 + record.wBeginDay, 20261212);
    EXPECT_EQ(record.wStartHour * 100 + record.wStartMinute, 1430);
}

TEST_F(WineTaskTest, ANameThatExistsIsRefusedOrTakenAsTheDuplicateRuleSays) {
    const std::wstring name = OwnName(L"kf-dup");
    {
        TTaskScheduler maker(nullptr);
        maker.SetActive(true);
        Make(maker, name);
    }
    for (TTaskDuplicate rule : {tdError, tdActivateFirst}) {
        TTaskScheduler scheduler(nullptr);
        scheduler.Duplicate = rule;
        scheduler.SetActive(true);
        // Unlisted but on the scheduler, then listed.
        for (int pass = 0; pass < 2; ++pass) {
            if (rule == tdError) {
                EXPECT_EQ(RaisedMessage<ETaskError>([&] { scheduler.NewTask(name); }),
                          L"Task with the name \"" + name + L"\" already exists.");
                scheduler.ActivateTask(name);
            } else {
                EXPECT_TRUE(scheduler.NewTask(pass == 0 ? name : OwnName(L"KF-Dup")).Bound()) << pass;
                EXPECT_EQ(scheduler.Count(), 1);
            }
        }
    }
}

TEST_F(WineTaskTest, RefreshListsTheTasksTheHandlerAcceptsSortedByName) {
    TTaskScheduler scheduler(nullptr);
    scheduler.SetActive(true);
    for (const wchar_t* name : {L"kf-rb", L"kf-skip", L"kf-RA"}) Make(scheduler, OwnName(name));
    const std::wstring own = OwnName(L"") + L".job";
    scheduler.OnBeforeTaskAdded = [&](TTaskScheduler&, TTaskItem& task, bool& canAdd) {
        canAdd = task.Name().ends_with(own) && (task.Name().starts_with(L"kf-r") || task.Name().starts_with(L"kf-R"));
    };
    scheduler.Refresh();
    std::vector<std::wstring> names;
    for (int i = 0; i < scheduler.Count(); ++i) names.push_back(scheduler.Items(i).Name());
    EXPECT_EQ(names, (std::vector<std::wstring>{OwnName(L"kf-RA") + L".job", OwnName(L"kf-rb") + L".job"}));
    EXPECT_FALSE(scheduler.Items(0).Bound());
}

TEST_F(WineTaskTest, DeletingForgetsTheItemAndAMissingTaskIsRaised) {
    TTaskScheduler scheduler(nullptr);
    scheduler.SetActive(true);
    const std::wstring name = OwnName(L"kf-gone");
    Make(scheduler, name);
    DeleteOnceReleased(scheduler, name);
    EXPECT_EQ(scheduler.Count(), 0);
    EXPECT_EQ(scheduler.ActivateTask(name), nullptr);
    EXPECT_THROW(scheduler.DeleteTask(name), EOleSysError);
}

TEST_F(WineTaskTest, FailuresAreRaisedAndListNothing) {
    TTaskScheduler scheduler(nullptr);
    scheduler.SetActive(true);
    wine_.Failing = L"NewWorkItem";
    EXPECT_THROW(scheduler.NewTask(OwnName(L"kf-failed")), EOleSysError);
    EXPECT_EQ(scheduler.Count(), 0);
    wine_.Failing.clear();

    const std::wstring name = OwnName(L"kf-errors");
    TTaskItem& item = Make(scheduler, name);
    EXPECT_EQ(RaisedMessage<ETriggerError>([&] { item.GetTriggers().GetItem(-1); }),
              L"Trigger index out of bounds (-1)");
    EXPECT_EQ(RaisedMessage<ETriggerError>([&] { item.GetTriggers().GetItem(0); }),
              L"Trigger index out of bounds (0)");

    TTaskScheduler other(nullptr);
    other.SetActive(true);
    TTaskItem* unbound = other.ActivateTask(name);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(RaisedMessage<ETaskError>([&] { unbound->GetFlags(); }), L"Task \"" + name + L"\" is not activated.");
    DeleteOnceReleased(scheduler, name);
    EXPECT_EQ(RaisedMessage<ESchedulerError>([&] { unbound->Activate(); }),
              L"Could not activate \"" + name + L"\" task.");
}

}  // namespace
}  // namespace kf

#pragma once
// Scheduled tasks through the Task Scheduler 1.0 interfaces: the scheduler
// component, its work items (".job" files) and their triggers. Used on the
// main thread only.
#include <windows.h>

#include <mstask.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/platform/ComInit.h"
#include "ui/Collection.h"
#include "ui/Component.h"

namespace kf {

class ESchedulerError : public EEngineError {
public:
    using EEngineError::EEngineError;
};
class ETaskError : public EEngineError {
public:
    using EEngineError::EEngineError;
};
class ETriggerError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

enum TTaskDuplicate { tdError, tdActivateFirst };

// The elements of a task's flag set, each one TASK_FLAG bit.
enum TTaskFlagKind {
    tfInteractive,
    tfDeleteWhenDone,
    tfDisabled,
    tfHidden,
    tfRunOnlyIfLoggedOn,
    tfStartOnlyIfIdle,
    tfSystemRequired,
    tfKillOnIdleEnd,
    tfRestartOnIdleResume,
    tfDontStartIfOnBatteries,
    tfKillIfGoingOnBatteries,
    tfRunIfConnectedToInternet,
};
using TTaskFlags = uint16_t;  // bits by TTaskFlagKind
constexpr TTaskFlags TaskFlag(TTaskFlagKind kind) { return TTaskFlags(1u << kind); }
DWORD TaskFlagsToSystem(TTaskFlags flags);
TTaskFlags TaskFlagsFromSystem(DWORD flags);

// Work-item file names: ".job" appended unless the name already ends so (in
// any case), and taken off again for the messages.
std::wstring TaskNameWithJob(std::wstring_view name);
std::wstring TaskNameWithoutJob(std::wstring_view name);

class TTaskItem;

class TTrigger : public TCollectionItem {
    KF_CLASS_INFO
public:
    explicit TTrigger(TCollection* collection);

    void SetBeginDate(const SYSTEMTIME& date);
    void SetStartTime(const SYSTEMTIME& time);  // hour and minute; seconds dropped
    void SetTriggerType(TASK_TRIGGER_TYPE type);
    void SetTypeArgument(const TRIGGER_TYPE_UNION& argument);
    // Writes the record to the task's trigger.
    void Save();

    const TASK_TRIGGER& Record() const { return record_; }
    ITaskTrigger* Interface() const { return trigger_.Get(); }

private:
    friend class TTriggers;
    Microsoft::WRL::ComPtr<ITaskTrigger> trigger_;
    TASK_TRIGGER record_{};
};

class TTriggers : public TCollection {
    KF_CLASS_INFO
public:
    explicit TTriggers(TTaskItem& item);

    // A new trigger of the task, its record zero-filled but for its size.
    TTrigger& Add();
    // Deletes every trigger of the task, the last first.
    void Clear();
    void SaveAll();
    // Raises ETriggerError for an index outside the collection.
    TTrigger& GetItem(int index) const;
    // Reads the task's triggers with their records.
    void LoadTriggers();

private:
    TTaskItem& item_;
};

class TTaskScheduler;

class TTaskItem : public TPersistent {
    KF_CLASS_INFO
public:
    TTaskItem(TTaskScheduler& owner, std::wstring name);

    // The work item's file name, with ".job".
    const std::wstring& Name() const { return name_; }
    // The task's name as messages show it, without ".job".
    std::wstring GetName() const { return TaskNameWithoutJob(name_); }
    bool Bound() const { return task_ != nullptr; }

    // Binds the item to its task (the owner must be active) and reads its
    // triggers; ESchedulerError when the task cannot be activated.
    void Activate();

    // These need a bound item (ETaskError otherwise); a failing call raises
    // EOleSysError.
    TTaskFlags GetFlags();
    void SetFlags(TTaskFlags flags);  // replaces all flags
    void SetApplicationName(const std::wstring& name);
    void SetParameters(const std::wstring& parameters);
    void SetWorkingDirectory(const std::wstring& folder);
    // An empty password is passed as none.
    void SetAccountInformation(const std::wstring& account, const std::wstring& password);
    void Save();
    TTriggers& GetTriggers();

    // The bound task; ETaskError when the item is not bound.
    ITask& Task();

private:
    friend class TTaskScheduler;
    void Bind(Microsoft::WRL::ComPtr<ITask> task) { task_ = std::move(task); }

    TTaskScheduler& owner_;
    std::wstring name_;
    Microsoft::WRL::ComPtr<ITask> task_;
    std::unique_ptr<TTriggers> triggers_;
};

class TTaskScheduler : public TComponent {
    KF_CLASS_INFO
public:
    explicit TTaskScheduler(TComponent* owner);
    ~TTaskScheduler() override;

    // True while the scheduler interface is held. Setting it opens or closes.
    bool Active() const { return scheduler_ != nullptr; }
    void SetActive(bool active);
    // Opens the local scheduler; ESchedulerError when its service does not
    // run and cannot be started, EOleSysError when it cannot be created.
    void Open();
    // Releases the scheduler; the items stay.
    void Close();
    // True when the "Schedule" service runs or was started.
    static bool EnsureServiceRunning();

    // Empty: the local computer. Needs Active.
    void SetTargetComputer(const std::wstring& name);
    // Empty when not active.
    std::wstring GetTargetComputer();

    // The item of an existing task (AutoRefresh refreshes first), or null
    // when the scheduler has no task of that name.
    TTaskItem* ActivateTask(const std::wstring& name);
    // A bound item for a new task (AutoRefresh refreshes first). A name that
    // exists gives its item with tdActivateFirst and raises ETaskError with
    // tdError.
    TTaskItem& NewTask(const std::wstring& name);
    // Forgets the task's item and deletes the task; a failure raises.
    void DeleteTask(const std::wstring& name);
    // Lists every task of the scheduler anew, sorted by name.
    void Refresh();

    int Count() const { return static_cast<int>(items_.size()); }
    TTaskItem& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }

    bool AutoRefresh = false;
    TTaskDuplicate Duplicate = tdError;
    // Asked for each task that Refresh finds; CanAdd starts true.
    std::function<void(TTaskScheduler& sender, TTaskItem& task, bool& canAdd)> OnBeforeTaskAdded;

    // The open scheduler; ESchedulerError when not active.
    ITaskScheduler& Scheduler();

private:
    // The binary search of the list by name (without case); Index is where
    // the name is or would be inserted.
    bool FindTask(const std::wstring& name, size_t& index) const;
    TTaskItem& InsertItem(size_t index, const std::wstring& name);
    void AddTaskIfExists(const std::wstring& name);
    Microsoft::WRL::ComPtr<ITask> ActivateExisting(const std::wstring& name);

    // COM for the thread that made the scheduler: the one that uses it.
    TComInit com_;
    Microsoft::WRL::ComPtr<ITaskScheduler> scheduler_;
    std::vector<std::unique_ptr<TTaskItem>> items_;
};

// Creates the scheduler object (CLSID_CTaskScheduler); replaceable for
// tests, because Wine's Task Scheduler cannot do all of it. Returns the
// previous creator.
using TTaskSchedulerCreator = HRESULT (*)(ITaskScheduler** scheduler);
TTaskSchedulerCreator SetTaskSchedulerCreator(TTaskSchedulerCreator creator);

}  // namespace kf

#include "services/TaskScheduler.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "engine/core/WinHandle.h"
#include "engine/platform/OleError.h"
#include "services/LocaleCompare.h"
#include "services/admin/ServiceControl.h"

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

constexpr std::wstring_view JobExtension = L".job";
constexpr std::wstring_view NotRunning = L"Task Scheduler service is not running.";

// By TTaskFlagKind.
constexpr DWORD TaskFlagKinds[] = {
    TASK_FLAG_INTERACTIVE,
    TASK_FLAG_DELETE_WHEN_DONE,
    TASK_FLAG_DISABLED,
    TASK_FLAG_HIDDEN,
    TASK_FLAG_RUN_ONLY_IF_LOGGED_ON,
    TASK_FLAG_START_ONLY_IF_IDLE,
    TASK_FLAG_SYSTEM_REQUIRED,
    TASK_FLAG_KILL_ON_IDLE_END,
    TASK_FLAG_RESTART_ON_IDLE_RESUME,
    TASK_FLAG_DONT_START_IF_ON_BATTERIES,
    TASK_FLAG_KILL_IF_GOING_ON_BATTERIES,
    TASK_FLAG_RUN_IF_CONNECTED_TO_INTERNET,
};

// Activate and NewWorkItem hand out the interface asked for through an
// IUnknown pointer.
IUnknown** TaskOut(ComPtr<ITask>& task) { return reinterpret_cast<IUnknown**>(task.ReleaseAndGetAddressOf()); }

HRESULT CreateTaskScheduler(ITaskScheduler** scheduler) {
    return CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskScheduler,
                            reinterpret_cast<void**>(scheduler));
}

std::atomic<TTaskSchedulerCreator> schedulerCreator{CreateTaskScheduler};

bool HasJobExtension(std::wstring_view name) {
    return name.size() >= JobExtension.size() &&
           SaCompareText(name.substr(name.size() - JobExtension.size()), JobExtension) == 0;
}

// "%s" of a message replaced by Value.
std::wstring Format(std::wstring_view pattern, std::wstring_view value) {
    std::wstring text(pattern);
    return text.replace(text.find(L"%s"), 2, value);
}

}  // namespace

DWORD TaskFlagsToSystem(TTaskFlags flags) {
    DWORD result = 0;
    for (size_t i = 0; i < std::size(TaskFlagKinds); ++i)
        if (flags & (1u << i)) result |= TaskFlagKinds[i];
    return result;
}

TTaskFlags TaskFlagsFromSystem(DWORD flags) {
    TTaskFlags result = 0;
    for (size_t i = 0; i < std::size(TaskFlagKinds); ++i)
        if (flags & TaskFlagKinds[i]) result |= TTaskFlags(1u << i);
    return result;
}

std::wstring TaskNameWithJob(std::wstring_view name) {
    return HasJobExtension(name) ? std::wstring(name) : std::wstring(name) + std::wstring(JobExtension);
}

std::wstring TaskNameWithoutJob(std::wstring_view name) {
    return std::wstring(HasJobExtension(name) ? name.substr(0, name.size() - JobExtension.size()) : name);
}

TTaskSchedulerCreator SetTaskSchedulerCreator(TTaskSchedulerCreator creator) {
    return schedulerCreator.exchange(creator);
}

// --- TTrigger ---

TTrigger::TTrigger(TCollection* collection) : TCollectionItem(collection) { record_.cbTriggerSize = sizeof(record_); }

void TTrigger::SetBeginDate(const SYSTEMTIME& date) {
    record_.wBeginYear = date.wYear;
    record_.wBeginMonth = date.wMonth;
    record_.wBeginDay = date.wDay;
}

void TTrigger::SetStartTime(const SYSTEMTIME& time) {
    record_.wStartHour = time.wHour;
    record_.wStartMinute = time.wMinute;
}

void TTrigger::SetTriggerType(TASK_TRIGGER_TYPE type) { record_.TriggerType = type; }

void TTrigger::SetTypeArgument(const TRIGGER_TYPE_UNION& argument) { record_.Type = argument; }

void TTrigger::Save() { OleCheck(trigger_->SetTrigger(&record_)); }

// --- TTriggers ---

TTriggers::TTriggers(TTaskItem& item) : TCollection(&item, CreateCollectionItem<TTrigger>), item_(item) {}

TTrigger& TTriggers::Add() {
    WORD index = 0;
    ComPtr<ITaskTrigger> trigger;
    OleCheck(item_.Task().CreateTrigger(&index, &trigger));
    auto& added = static_cast<TTrigger&>(*TCollection::Add());
    added.trigger_ = std::move(trigger);
    return added;
}

void TTriggers::Clear() {
    for (int index = Count() - 1; index >= 0; --index) OleCheck(item_.Task().DeleteTrigger(WORD(index)));
    TCollection::Clear();
}

void TTriggers::SaveAll() {
    for (int index = 0; index < Count(); ++index) GetItem(index).Save();
}

TTrigger& TTriggers::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw ETriggerError(L"Trigger index out of bounds (" + std::to_wstring(index) + L")");
    return static_cast<TTrigger&>(*Items(index));
}

void TTriggers::LoadTriggers() {
    if (Count() > 0) TCollection::Clear();
    WORD count = 0;
    OleCheck(item_.Task().GetTriggerCount(&count));
    for (WORD index = 0; index < count; ++index) {
        ComPtr<ITaskTrigger> trigger;
        OleCheck(item_.Task().GetTrigger(index, &trigger));
        auto& loaded = static_cast<TTrigger&>(*TCollection::Add());
        loaded.trigger_ = std::move(trigger);
        OleCheck(loaded.trigger_->GetTrigger(&loaded.record_));
    }
}

// --- TTaskItem ---

TTaskItem::TTaskItem(TTaskScheduler& owner, std::wstring name)
    : owner_(owner), name_(std::move(name)), triggers_(std::make_unique<TTriggers>(*this)) {}

ITask& TTaskItem::Task() {
    if (!task_) throw ETaskError(Format(L"Task \"%s\" is not activated.", GetName()));
    return *task_.Get();
}

void TTaskItem::Activate() {
    if (!owner_.Active()) throw ESchedulerError(std::wstring(NotRunning));
    if (FAILED(owner_.Scheduler().Activate(name_.c_str(), IID_ITask, TaskOut(task_))))
        throw ESchedulerError(Format(L"Could not activate \"%s\" task.", GetName()));
    triggers_->LoadTriggers();
}

TTaskFlags TTaskItem::GetFlags() {
    DWORD flags = 0;
    OleCheck(Task().GetFlags(&flags));
    return TaskFlagsFromSystem(flags);
}

void TTaskItem::SetFlags(TTaskFlags flags) { OleCheck(Task().SetFlags(TaskFlagsToSystem(flags))); }

void TTaskItem::SetApplicationName(const std::wstring& name) { OleCheck(Task().SetApplicationName(name.c_str())); }

void TTaskItem::SetParameters(const std::wstring& parameters) { OleCheck(Task().SetParameters(parameters.c_str())); }

void TTaskItem::SetWorkingDirectory(const std::wstring& folder) {
    OleCheck(Task().SetWorkingDirectory(folder.c_str()));
}

void TTaskItem::SetAccountInformation(const std::wstring& account, const std::wstring& password) {
    OleCheck(Task().SetAccountInformation(account.c_str(), password.empty() ? nullptr : password.c_str()));
}

void TTaskItem::Save() {
    ComPtr<IPersistFile> file;
    OleCheck(Task().QueryInterface(IID_PPV_ARGS(&file)));
    OleCheck(file->Save(nullptr, TRUE));
}

TTriggers& TTaskItem::GetTriggers() {
    Task();
    return *triggers_;
}

// --- TTaskScheduler ---

TTaskScheduler::TTaskScheduler(TComponent* owner) : TComponent(owner) {}

TTaskScheduler::~TTaskScheduler() = default;

void TTaskScheduler::SetActive(bool active) {
    if (active) Open();
    else Close();
}

void TTaskScheduler::Open() {
    scheduler_.Reset();
    if (!EnsureServiceRunning()) throw ESchedulerError(std::wstring(NotRunning));
    OleCheck(schedulerCreator.load()(&scheduler_));
}

void TTaskScheduler::Close() { scheduler_.Reset(); }

// Querying and starting are asked for apart: a user who may not start the
// service may still see that it runs. A service that is starting (started
// here or by another caller a moment ago) is waited for: until it runs, the
// scheduler answers as if it had no tasks and saves none for good.
bool TTaskScheduler::EnsureServiceRunning() {
    TServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return false;
    TServiceHandle query(OpenServiceW(manager.Get(), L"Schedule", SERVICE_QUERY_STATUS));
    SERVICE_STATUS status{};
    if (query && !QueryServiceStatus(query.Get(), &status)) query.Reset();
    if (status.dwCurrentState == SERVICE_RUNNING) return true;
    if (status.dwCurrentState != SERVICE_START_PENDING) {
        TServiceHandle start(OpenServiceW(manager.Get(), L"Schedule", SERVICE_START));
        if (!start || (!StartServiceW(start.Get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING))
            return false;
        if (!query) return true;
    }
    return WaitWhileServicePending(query.Get(), SERVICE_START_PENDING, nullptr, status) == 0 &&
           status.dwCurrentState == SERVICE_RUNNING;
}

ITaskScheduler& TTaskScheduler::Scheduler() {
    if (!scheduler_) throw ESchedulerError(std::wstring(NotRunning));
    return *scheduler_.Get();
}

void TTaskScheduler::SetTargetComputer(const std::wstring& name) {
    OleCheck(Scheduler().SetTargetComputer(name.empty() ? nullptr : name.c_str()));
}

std::wstring TTaskScheduler::GetTargetComputer() {
    if (!Active()) return {};
    LPWSTR name = nullptr;
    OleCheck(scheduler_->GetTargetComputer(&name));
    std::wstring result = name ? name : L"";
    CoTaskMemFree(name);
    return result;
}

bool TTaskScheduler::FindTask(const std::wstring& name, size_t& index) const {
    // Without case, as the list is sorted and as the scheduler names its
    // tasks: a search with case missed "App.job" for "app" and listed it twice.
    auto at = std::lower_bound(items_.begin(), items_.end(), name, [](const auto& item, const std::wstring& wanted) {
        return SaCompareText(item->Name(), wanted) < 0;
    });
    index = size_t(at - items_.begin());
    return at != items_.end() && SaCompareText((*at)->Name(), name) == 0;
}

TTaskItem& TTaskScheduler::InsertItem(size_t index, const std::wstring& name) {
    auto inserted = items_.insert(items_.begin() + ptrdiff_t(index), std::make_unique<TTaskItem>(*this, name));
    return **inserted;
}

ComPtr<ITask> TTaskScheduler::ActivateExisting(const std::wstring& name) {
    ComPtr<ITask> task;
    if (FAILED(Scheduler().Activate(name.c_str(), IID_ITask, TaskOut(task)))) task.Reset();
    return task;
}

TTaskItem* TTaskScheduler::ActivateTask(const std::wstring& name) {
    if (AutoRefresh) Refresh();
    std::wstring job = TaskNameWithJob(name);
    size_t index = 0;
    if (FindTask(job, index)) return items_[index].get();
    if (!ActivateExisting(job)) return nullptr;
    return &InsertItem(index, job);
}

TTaskItem& TTaskScheduler::NewTask(const std::wstring& name) {
    if (AutoRefresh) Refresh();
    std::wstring job = TaskNameWithJob(name);
    std::wstring exists = Format(L"Task with the name \"%s\" already exists.", name);
    size_t index = 0;
    if (FindTask(job, index)) {
        if (Duplicate == tdActivateFirst) return *items_[index];
        throw ETaskError(exists);
    }
    if (ComPtr<ITask> existing = ActivateExisting(job)) {
        if (Duplicate != tdActivateFirst) throw ETaskError(exists);
        TTaskItem& item = InsertItem(index, job);
        item.Bind(std::move(existing));
        return item;
    }
    ComPtr<ITask> task;
    OleCheck(Scheduler().NewWorkItem(job.c_str(), CLSID_CTask, IID_ITask, TaskOut(task)));
    TTaskItem& item = InsertItem(index, job);
    item.Bind(std::move(task));
    item.SetFlags(TaskFlag(tfDontStartIfOnBatteries) | TaskFlag(tfKillIfGoingOnBatteries));
    return item;
}

void TTaskScheduler::DeleteTask(const std::wstring& name) {
    std::wstring job = TaskNameWithJob(name);
    size_t index = 0;
    if (FindTask(job, index)) items_.erase(items_.begin() + ptrdiff_t(index));
    OleCheck(Scheduler().Delete(job.c_str()));
}

void TTaskScheduler::AddTaskIfExists(const std::wstring& name) {
    if (!ActivateExisting(TaskNameWithJob(name))) return;
    auto item = std::make_unique<TTaskItem>(*this, name);
    bool canAdd = true;
    if (OnBeforeTaskAdded) OnBeforeTaskAdded(*this, *item, canAdd);
    if (canAdd) items_.push_back(std::move(item));
}

void TTaskScheduler::Refresh() {
    items_.clear();
    ComPtr<IEnumWorkItems> tasks;
    OleCheck(Scheduler().Enum(&tasks));
    for (;;) {
        LPWSTR* names = nullptr;
        ULONG fetched = 0;
        if (tasks->Next(1, &names, &fetched) != S_OK || fetched == 0) break;
        std::wstring name = names[0];
        CoTaskMemFree(names[0]);
        CoTaskMemFree(names);
        AddTaskIfExists(name);
    }
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return SaCompareText(a->Name(), b->Name()) < 0; });
}

// --- class descriptions ---

namespace {

constexpr std::wstring_view DuplicateNames[] = {L"tdError", L"tdActivateFirst"};
constexpr TTypeInfo TypeDuplicate = EnumType(L"TTaskDuplicate", DuplicateNames);

}  // namespace

const TClassInfo& TTrigger::StaticClassInfo() {
    static const TClassInfo info{L"TTrigger", &TCollectionItem::StaticClassInfo()};
    return info;
}

const TClassInfo& TTriggers::StaticClassInfo() {
    static const TClassInfo info{L"TTriggers", &TCollection::StaticClassInfo()};
    return info;
}

const TClassInfo& TTaskItem::StaticClassInfo() {
    static const TClassInfo info{L"TTaskItem", &TPersistent::StaticClassInfo()};
    return info;
}

const TClassInfo& TTaskScheduler::StaticClassInfo() {
    using S = TTaskScheduler;
    static const TPropInfo props[] = {
        Prop<&S::Active, &S::SetActive>(L"Active", TypeBoolean, 0),
        Prop<&S::AutoRefresh>(L"AutoRefresh", TypeBoolean, 0),
        Prop<&S::Duplicate>(L"Duplicate", TypeDuplicate, tdError),
    };
    static const TClassInfo info{L"TTaskScheduler", &TComponent::StaticClassInfo(), &Construct<TTaskScheduler>,
                                 props};
    return info;
}

}  // namespace kf

#include "controls/ChangeHandlerThread.h"

namespace kf {

TChangeHandlerThread::TChangeHandlerThread(HWND owner, UINT message)
    : actionEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      processedEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      owner_(owner),
      message_(message),
      slots_(SlotCount, INVALID_HANDLE_VALUE) {
    if (!actionEvent_ || !processedEvent_) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    thread_ = std::thread([this] { Execute(); });
}

TChangeHandlerThread::~TChangeHandlerThread() {
    action_ = TAction::End;
    SetEvent(actionEvent_.Get());
    thread_.join();
    // The thread has ended: its handles are ours to close.
    for (HANDLE slot : slots_)
        if (slot != INVALID_HANDLE_VALUE) FindCloseChangeNotification(slot);
    if (pending_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(pending_);
}

std::optional<int> TChangeHandlerThread::AddHandler(const std::wstring& path, DWORD notifyFilter, bool watchSubtree) {
    if (path.empty()) return std::nullopt;
    HANDLE handle = FindFirstChangeNotificationW(path.c_str(), watchSubtree, notifyFilter);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    if (unanswered_ && WaitForSingleObject(processedEvent_.Get(), CommandWait) != WAIT_OBJECT_0) {
        FindCloseChangeNotification(handle);
        return std::nullopt;
    }
    unanswered_ = false;
    pending_ = handle;
    if (!Command(TAction::Add)) return std::nullopt;
    if (newSlot_ < 0) {
        // No free slot: the thread left the handle to us.
        FindCloseChangeNotification(std::exchange(pending_, INVALID_HANDLE_VALUE));
        return std::nullopt;
    }
    return newSlot_;
}

void TChangeHandlerThread::RemoveAllHandlers() {
    if (unanswered_ && WaitForSingleObject(processedEvent_.Get(), CommandWait) != WAIT_OBJECT_0) return;
    Command(TAction::RemoveAll);
}

bool TChangeHandlerThread::Command(TAction action) {
    action_ = action;
    ResetEvent(processedEvent_.Get());
    SetEvent(actionEvent_.Get());
    unanswered_ = WaitForSingleObject(processedEvent_.Get(), CommandWait) != WAIT_OBJECT_0;
    return !unanswered_;
}

void TChangeHandlerThread::Execute() {
    std::vector<HANDLE> waits;
    std::vector<size_t> slotOf;
    for (;;) {
        waits.assign(1, actionEvent_.Get());
        slotOf.assign(1, 0);
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] != INVALID_HANDLE_VALUE) {
                waits.push_back(slots_[i]);
                slotOf.push_back(i);
            }
        DWORD result = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
        if (result == WAIT_OBJECT_0) {
            if (action_ == TAction::End) return;
            CarryOut(action_);
            SetEvent(processedEvent_.Get());
        } else if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + waits.size()) {
            Changed(slotOf[result - WAIT_OBJECT_0]);
        } else if (result > WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + waits.size()) {
            size_t slot = slotOf[result - WAIT_ABANDONED_0];
            FindCloseChangeNotification(std::exchange(slots_[slot], INVALID_HANDLE_VALUE));
        }
    }
}

void TChangeHandlerThread::CarryOut(TAction action) {
    if (action == TAction::RemoveAll) {
        for (HANDLE& slot : slots_)
            if (slot != INVALID_HANDLE_VALUE) FindCloseChangeNotification(std::exchange(slot, INVALID_HANDLE_VALUE));
        return;
    }
    newSlot_ = -1;
    for (size_t i = 0; i < slots_.size() && newSlot_ < 0; ++i)
        if (slots_[i] == INVALID_HANDLE_VALUE) {
            slots_[i] = std::exchange(pending_, INVALID_HANDLE_VALUE);
            newSlot_ = static_cast<int>(i);
        }
}

// A watch that cannot be re-armed (its folder went away) is dropped, so it
// gives no stream of messages.
void TChangeHandlerThread::Changed(size_t slot) {
    if (owner_) PostMessageW(owner_, message_, slot, 0);
    if (!FindNextChangeNotification(slots_[slot]))
        FindCloseChangeNotification(std::exchange(slots_[slot], INVALID_HANDLE_VALUE));
}

}  // namespace kf

#pragma once
// A watch thread that tells a shell browsing control when files or folders
// changed on disk: it waits on up to 63 change notifications at once and
// posts a message to the owner window when one fires. The owner adds and
// removes watches from its own thread, one command at a time; all waiting
// and all calls on the notification handles happen on the watch thread.
#include <windows.h>

#include <optional>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/UniqueHandle.h"

namespace kf {

class TChangeHandlerThread {
public:
    static constexpr int SlotCount = 63;  // with the command event, the wait limit of 64
    static constexpr DWORD CommandWait = 2000;

    // Changes post Message (wParam: the slot) to Owner; none when Owner is null.
    TChangeHandlerThread(HWND owner, UINT message);
    TChangeHandlerThread(const TChangeHandlerThread&) = delete;
    TChangeHandlerThread& operator=(const TChangeHandlerThread&) = delete;
    ~TChangeHandlerThread();

    // The slot now watching Path; none for an empty path, a path the system
    // will not watch, no free slot or a watch thread that did not answer.
    std::optional<int> AddHandler(const std::wstring& path, DWORD notifyFilter, bool watchSubtree);
    void RemoveAllHandlers();

private:
    enum class TAction : uint8_t { Add, RemoveAll, End };
    // Hands the thread Action and waits for it to be carried out.
    bool Command(TAction action);
    void Execute();
    void CarryOut(TAction action);
    void Changed(size_t slot);

    UniqueHandle actionEvent_, processedEvent_;
    HWND owner_;
    UINT message_;
    // Command fields: written by the owner before signalling, read by the
    // thread after it woke.
    TAction action_ = TAction::Add;
    HANDLE pending_ = INVALID_HANDLE_VALUE;
    int newSlot_ = -1;
    bool unanswered_ = false;  // a command whose wait ran out may still run
    std::vector<HANDLE> slots_;  // the watch thread's own
    std::thread thread_;
};

}  // namespace kf

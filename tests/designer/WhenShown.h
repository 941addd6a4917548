#pragma once
// Answers a modal window of this thread: once a shown top-level window with
// Caption exists, Action runs on it, from a thread timer (the modal loop's
// message dispatching runs it). Several may wait at once, for nested forms.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace kf::test {

class WhenShown {
public:
    WhenShown(std::wstring caption, std::function<void(HWND)> action)
        : caption_(std::move(caption)), action_(std::move(action)), timer_(SetTimer(nullptr, 0, 20, &Tick)) {
        Waiting()[timer_] = this;
    }
    ~WhenShown() { Stop(); }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;
    bool Ran() const { return ran_; }

private:
    static std::map<UINT_PTR, WhenShown*>& Waiting() {
        static std::map<UINT_PTR, WhenShown*> waiting;
        return waiting;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
        auto found = Waiting().find(timer);
        if (found == Waiting().end()) return;
        WhenShown& self = *found->second;
        HWND window = self.Find();
        if (!window) return;
        self.Stop();
        self.ran_ = true;
        self.action_(window);
    }
    struct Search {
        const std::wstring* caption;
        HWND found = nullptr;
    };
    static BOOL CALLBACK Match(HWND window, LPARAM data) {
        auto& search = *reinterpret_cast<Search*>(data);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (IsWindowVisible(window) && *search.caption == text) search.found = window;
        return !search.found;
    }
    HWND Find() const {
        Search search{&caption_};
        EnumThreadWindows(GetCurrentThreadId(), &Match, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    void Stop() {
        if (!timer_) return;
        KillTimer(nullptr, timer_);
        Waiting().erase(timer_);
        timer_ = 0;
    }

    std::wstring caption_;
    std::function<void(HWND)> action_;
    UINT_PTR timer_;
    bool ran_ = false;
};

}  // namespace kf::test

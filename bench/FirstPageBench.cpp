// Time to the first window for bench/first_page.sh: starts a program, waits
// until it shows a visible top-level window whose caption starts with the
// given text, then ends it. Alternates the setup and the peer RUNS times
// (after one unmeasured start of each) and prints every time, the best and
// the median of each, and their ratios. Not a test: it never fails on a
// figure; exit code 1 only when a program did not show its window in time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);

struct TSearch {
    DWORD ProcessId;
    const wchar_t* Caption;
    bool Found = false;
};

BOOL CALLBACK LookAtWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->ProcessId || !IsWindowVisible(window)) return TRUE;
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    search->Found = std::wcsncmp(text, search->Caption, std::wcslen(search->Caption)) == 0;
    return !search->Found;
}

// Seconds from the start of Command to its window; negative when it never
// showed one within the patience.
double TimeToWindow(const std::wstring& command, const wchar_t* caption) {
    std::wstring line = command;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    Clock::time_point start = Clock::now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    TSearch search{process.dwProcessId, caption};
    double seconds = -1;
    while (Clock::now() - start < kPatience) {
        EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
        if (search.Found) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fputs("usage: first_page_bench RUNS SETUP PAGE_CAPTION PEER PEER_CAPTION\n", stderr);
        return 2;
    }
    int runs = std::max(1, _wtoi(argv[1]));
    const std::wstring setup = L"\"" + std::wstring(argv[2]) + L"\"";
    const std::wstring peer = L"\"" + std::wstring(argv[4]) + L"\"";
    if (TimeToWindow(setup, argv[3]) < 0 || TimeToWindow(peer, argv[5]) < 0) {
        std::fputs("a program did not show its window\n", stderr);
        return 1;
    }
    std::vector<double> setupTimes, peerTimes;
    for (int i = 0; i < runs; ++i) {
        setupTimes.push_back(TimeToWindow(setup, argv[3]));
        peerTimes.push_back(TimeToWindow(peer, argv[5]));
        std::printf("run %d: setup %.3f s, bare window %.3f s\n", i + 1, setupTimes.back(), peerTimes.back());
        if (setupTimes.back() < 0 || peerTimes.back() < 0) return 1;
    }
    double setupBest = *std::min_element(setupTimes.begin(), setupTimes.end());
    double peerBest = *std::min_element(peerTimes.begin(), peerTimes.end());
    std::printf("setup.exe to its first page:    best %.3f s, median %.3f s\n", setupBest, Median(setupTimes));
    std::printf("bare Win32 program to its window: best %.3f s, median %.3f s\n", peerBest, Median(peerTimes));
    std::printf("ratio setup/bare window: best %.2f, median %.2f\n", setupBest / peerBest,
                Median(setupTimes) / Median(peerTimes));
    return 0;
}

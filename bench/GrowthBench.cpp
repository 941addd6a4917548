// Growth of costs with the size of their input, for bench/growth.sh (not a
// test: it prints, it never fails on a figure). Each measurement runs at a
// size and at twice that size in one process and prints both times and
// their ratio: about 2 is linear, about 4 quadratic.
//   growth_bench expand N              expanding a text of N "$NEWLINE$" references
//                                       (the result of a settings query of N values)
//   growth_bench page FOLDER SMALL BIG registering, preparing and showing the
//                                       dialog pages SMALL and BIG of FOLDER
#include "dialogs/PageDisplay.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <functional>
#include <string>

using namespace kf;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(const std::function<void()>& work) {
    Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const wchar_t* what, long long size, double small, double big) {
    std::wprintf(L"%ls: %lld -> %.3f s, %lld -> %.3f s, ratio %.2f\n", what, size, small, 2 * size, big,
                 small > 0 ? big / small : 0.0);
}

double ExpandNewlines(long long count) {
    TVariableManager store(false, true);
    store.SetItem(L"NEWLINE", L"\r\n");
    std::wstring text;
    for (long long i = 0; i < count; ++i) text += L"value" + std::to_wstring(i % 1000) + L"$NEWLINE$";
    size_t length = 0;
    double took = Seconds([&] { length = store.Expand(text).size(); });
    if (length != text.size() - static_cast<size_t>(count) * 7) std::wprintf(L"wrong expansion\n");
    return took;
}

double ShowPage(const std::wstring& name, const std::wstring& formFile) {
    return Seconds([&] {
        RegisterDialogPage(name, formFile);
        PrepareDialogPage(name);
        std::wstring action;
        ShowDialogPage(name, action, false);
        HideDialogPage(name);
    });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"expand" && argc == 3) {
        const long long count = std::wcstoll(argv[2], nullptr, 10);
        ExpandNewlines(count / 10);  // warm
        Report(L"expanding $NEWLINE$ references", count, ExpandNewlines(count), ExpandNewlines(2 * count));
        return 0;
    }
    if (mode == L"page" && argc == 5) try {
        InitDialogRuntime(argv[2]);
        const double small = ShowPage(L"small", argv[3]);
        const double big = ShowPage(L"big", argv[4]);
        FreeDialogRuntime();
        std::wprintf(L"page of labels (the second twice the first): %.3f s, %.3f s, ratio %.2f\n", small, big,
                     small > 0 ? big / small : 0.0);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "page of labels: %s\n", error.what());
        return 1;
    }
    std::fwprintf(stderr, L"usage: growth_bench expand N | page FOLDER SMALL.dfm BIG.dfm\n");
    return 2;
}

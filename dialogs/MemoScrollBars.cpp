#include "dialogs/MemoScrollBars.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "ui/Edit.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr std::wstring_view kSample = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

size_t LongestLine(TStrings& lines) {
    size_t longest = 0;
    for (int i = 0; i < lines.Count(); ++i) longest = std::max(longest, lines.Get(i).size());
    return longest;
}

// The client size the memo keeps with both bars shown: the needs are
// measured against the smallest box the text may get.
SIZE ClientWithBothBars(TCustomMemo& memo) {
    RECT client{};
    GetClientRect(memo.Handle(), &client);
    LONG_PTR style = GetWindowLongPtrW(memo.Handle(), GWL_STYLE);
    SIZE size{client.right, client.bottom};
    if (!(style & WS_VSCROLL)) size.cx -= GetSystemMetrics(SM_CXVSCROLL);
    if (!(style & WS_HSCROLL)) size.cy -= GetSystemMetrics(SM_CYHSCROLL);
    return size;
}

TScrollStyle WithBar(TScrollStyle bars, TScrollStyle added) {
    if (bars == TScrollStyle::ssNone) return added;
    return bars == added ? bars : TScrollStyle::ssBoth;
}

}  // namespace

TCharSize MeasureFontCharSize(const TFont& font) {
    TScreenDC screen;
    if (!screen.Get()) return {};
    TSelectObject selected(screen.Get(), font.Handle());
    SIZE extent{};
    if (!GetTextExtentPoint32W(screen.Get(), kSample.data(), static_cast<int>(kSample.size()), &extent)) return {};
    return {static_cast<double>(extent.cx) / static_cast<double>(kSample.size()), static_cast<int>(extent.cy)};
}

void FitMemoScrollBars(TCustomMemo& memo) {
    const TCharSize size = MeasureFontCharSize(memo.Font());
    const SIZE client = ClientWithBothBars(memo);
    TScrollStyle bars = memo.ScrollBars();
    if (!memo.WordWrap() && static_cast<long>(static_cast<double>(LongestLine(memo.Lines())) * size.Width) + 1 >= client.cx)
        bars = WithBar(bars, TScrollStyle::ssHorizontal);
    // The lines as the window shows them: a wrapped paragraph takes several.
    long shownLines = memo.Lines().Count() == 0 ? 0 : static_cast<long>(SendMessageW(memo.Handle(), EM_GETLINECOUNT, 0, 0));
    if (shownLines * size.Height + 1 >= client.cy) bars = WithBar(bars, TScrollStyle::ssVertical);
    if (bars != memo.ScrollBars()) memo.SetScrollBars(bars);
}

}  // namespace kf

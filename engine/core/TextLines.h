#pragma once
// A text taken apart into its lines, and put together again as it was.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The lines of a text (LF or CR LF between them; no entry after a final
// line break).
std::vector<std::wstring> SplitLines(std::wstring_view text);

// How a text's lines end, so that lines put together again end as the
// text's did: the first line end it has (CR LF in a text without one), and
// whether its last line has one (a text with no lines ends every line).
struct TLineStyle {
    std::wstring_view End = L"\r\n";
    bool LastEnded = true;
};
TLineStyle LineStyleOf(std::wstring_view text);
// The lines, each followed by the style's line end but the last when the
// style's last line had none.
std::wstring JoinLines(const std::vector<std::wstring>& lines, const TLineStyle& style);

}  // namespace kf

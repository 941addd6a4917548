#include "controls/ShellTexts.h"

#include <windows.h>

#include <shlwapi.h>

#include "engine/core/Text.h"

namespace kf {

std::wstring Utf7ToWide(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (wchar_t c : text) bytes += static_cast<char>(c & 0xFF);
    return DecodeCodePage(CP_UTF7, bytes);
}

bool WideCharsEqualNoCase(wchar_t a, wchar_t b) { return ChrCmpIW(a, b) == 0; }

}  // namespace kf

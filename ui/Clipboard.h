#pragma once
// The clipboard as text.
#include <windows.h>

#include <string_view>

namespace kf {

// Replaces the clipboard's content by Text (Unicode text); raises EOSError
// when the clipboard cannot be opened or the memory cannot be had.
void SetClipboardText(HWND owner, std::wstring_view text);

}  // namespace kf

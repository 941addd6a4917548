#pragma once
// The runs of a piece of text in the order they stand on the line: text of
// the right-to-left scripts (Hebrew, Arabic) runs from right to left as the
// system's script services order it, also where its characters are in runs
// of other faces (the digits of "version 2.5" in Hebrew come from the page's
// face, the letters from a fallback face).
#include <windows.h>
#include <usp10.h>

#include <string_view>
#include <vector>

#include "html/FontFallback.h"

namespace kf {

struct TVisualRun {
    size_t Start = 0, Length = 0;
    HFONT Font = nullptr;  // as in TFallbackRun
    bool RightToLeft = false;
};

// A character of the right-to-left scripts, or a mark that opens right-to-left text.
bool IsRightToLeft(wchar_t ch);

// Text's items as the script services find them, each of one script and
// one direction, and after them one that marks Text's end; empty when the
// services are missing or fail.
std::vector<SCRIPT_ITEM> ScriptItems(std::wstring_view text);

// The bidirectional levels of Text's characters on a left-to-right line
// (odd for right to left); empty when the script services are missing or
// fail.
std::vector<BYTE> BidiLevels(std::wstring_view text);

// Runs (in logical order, covering Text) split where the direction changes
// and put in their order from left to right; text without right-to-left
// characters, or a system without the script services, keeps the order.
std::vector<TVisualRun> VisualRuns(std::wstring_view text, const std::vector<TFallbackRun>& runs);

}  // namespace kf

#pragma once
// Wildcard masks for file names: "*" any run of characters, "?" exactly one,
// and, when asked for, character sets such as "[a-c]" and "[!x]".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kf {

enum TMatchFlags : uint8_t {
    mfCaseSensitive = 1,  // characters compare by code; otherwise as ChrCmpIW does
    mfSets = 2,           // "[" opens a character set; otherwise it is an ordinary character
};

// One mask against the whole name.
bool MatchesMask(std::wstring_view name, std::wstring_view mask, uint8_t flags);
// A ";"-separated list of masks: true when the list is empty or any piece
// matches. An empty piece matches only an empty name; a trailing ";" adds
// no piece.
bool MatchesMaskList(std::wstring_view name, std::wstring_view maskList, uint8_t flags);

// The piece from Cursor to the next ";" or the end; Cursor moves past the
// ";", and becomes empty when the list is used up.
std::wstring_view NextMaskPiece(std::optional<std::wstring_view>& cursor);

}  // namespace kf

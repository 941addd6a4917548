#pragma once
// Text sealed for the current user with the system's data protection: only
// a process of the same user on the same machine can open it again. For
// secrets the engine must keep where other users may read (an extraction
// request in the temporary folder, a resume command in the registry).
#include <optional>
#include <string>
#include <string_view>

namespace kf {

// The sealed bytes as Base64; nothing when the system refuses.
std::optional<std::wstring> SealForUser(std::wstring_view text);
// The text again; nothing when Sealed is no sealed text of this user.
std::optional<std::wstring> OpenSealed(std::wstring_view sealed);

}  // namespace kf

#pragma once
// The engine's one registry layer: typed values and keys of the local
// registry or, with a computer name, of another computer's registry. Each
// function opens what it needs, does one thing and closes what it opened;
// failures are a false result with the system error code (0 when a read
// failed only because the value has another type). The functions without
// a view argument combine every key access with RegistryViewFlag().
#include "engine/core/WinHandle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

using TRegistryBytes = std::vector<uint8_t>;

// Opens Key of Root (of Computer's registry when one is given) with Access
// and the view flag; the remote root, when used, stays alive in Remote.
DWORD OpenRegistryKey(HKEY root, std::wstring_view key, REGSAM access, std::wstring_view computer, TRegKey& remote,
                      TRegKey& opened, REGSAM view);

// Root itself, or Computer's Root connected (kept alive in Remote).
DWORD ConnectRegistryRoot(HKEY root, std::wstring_view computer, TRegKey& remote, HKEY& connected);
// Opens the key itself with Access and the view flag: a link key as the
// link, never its target.
DWORD OpenRegistryKeyItself(HKEY root, std::wstring_view key, REGSAM access, TRegKey& opened);
// Writes the parts What of Descriptor onto an open key (local or remote).
DWORD RegistryWriteKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor);

bool RegistryReadValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type,
                       TRegistryBytes& data, DWORD& error, std::wstring_view computer = {});
// Path: the key and the value name in one text, split at the last backslash.
bool RegistryReadValueByPath(HKEY root, std::wstring_view path, DWORD type, TRegistryBytes& data, DWORD& error,
                             std::wstring_view computer = {});
bool RegistryWriteValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type,
                        const void* data, DWORD size, DWORD& error, std::wstring_view computer = {});
// A value of whatever type it has: Type receives the stored type. Every
// reader reads a value's size and then its data, again when it grew
// between the two; one that never stops growing fails with ERROR_RETRY.
bool RegistryReadAnyValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& type,
                          TRegistryBytes& data, DWORD& error, std::wstring_view computer = {});
// Creates the key (and its missing parents); an existing key is success.
bool RegistryCreateKey(HKEY root, std::wstring_view key, DWORD& error, std::wstring_view computer = {});

// Texts are the stored characters without one terminating null; a text
// stored without its null keeps its last character.
bool RegistryReadString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring& text,
                        DWORD& error, std::wstring_view computer = {});
bool RegistryReadExpandString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring& text,
                              DWORD& error, std::wstring_view computer = {});
// A value stored with more or fewer than 4 bytes gives its first bytes, zero-filled.
bool RegistryReadDWord(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& value, DWORD& error,
                       std::wstring_view computer = {});
// The strings separated by null characters.
bool RegistryReadMultiString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring& text,
                             DWORD& error, std::wstring_view computer = {});
// The text of a value's bytes as UTF-16 units, without one terminating null.
std::wstring RegistryBytesToText(const TRegistryBytes& data);
// The items of a multi-string as read, up to the first empty one, which
// ends the list.
std::vector<std::wstring> MultiStringItems(std::wstring_view text);
// The items as RegistryWriteMultiString takes them.
std::wstring JoinMultiString(const std::vector<std::wstring>& items);
// The by-path readers put "\\" in front of a computer name that lacks it.
bool RegistryReadMultiStringByPath(HKEY root, std::wstring_view path, std::wstring& text,
                                   std::wstring_view computer = {});
bool RegistryReadBinaryByPath(HKEY root, std::wstring_view path, TRegistryBytes& bytes,
                              std::wstring_view computer = {});

// The writers create the key when it is missing.
bool RegistryWriteString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring_view value,
                         DWORD& error, std::wstring_view computer = {});
bool RegistryWriteExpandString(HKEY root, std::wstring_view key, std::wstring_view valueName,
                               std::wstring_view value, DWORD& error, std::wstring_view computer = {});
// Value holds the strings separated by single null characters.
bool RegistryWriteMultiString(HKEY root, std::wstring_view key, std::wstring_view valueName,
                              std::wstring_view value, DWORD& error, std::wstring_view computer = {});
bool RegistryWriteDWord(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD value, DWORD& error,
                        std::wstring_view computer = {});
bool RegistryWriteBinary(HKEY root, std::wstring_view key, std::wstring_view valueName, const TRegistryBytes& bytes,
                         DWORD& error, std::wstring_view computer = {});

bool RegistryKeyExists(HKEY root, std::wstring_view key, std::wstring_view computer = {});
bool RegistryValueExists(HKEY root, std::wstring_view key, std::wstring_view valueName,
                         std::wstring_view computer = {});
bool RegistryKeyHasDefaultValue(HKEY root, std::wstring_view key, std::wstring_view computer = {});
bool RegistryValueType(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& type,
                       std::wstring_view computer = {});
// The key opens and has neither subkeys nor values (the default value counts).
bool IsRegistryKeyEmpty(HKEY root, std::wstring_view key, std::wstring_view computer = {});

bool RegistryDeleteValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& error,
                         std::wstring_view computer = {});
// One key without subkeys.
bool RegistryDeleteKey(HKEY root, std::wstring_view key, DWORD& error, std::wstring_view computer = {});

// The names in enumeration order, up to the longest name the registry
// allows; false with Error when the key does not open or a listing fails.
bool RegistryListValueNames(HKEY root, std::wstring_view key, std::vector<std::wstring>& names, DWORD& error,
                            std::wstring_view computer = {});
bool RegistryListSubKeyNames(HKEY root, std::wstring_view key, std::vector<std::wstring>& names, DWORD& error,
                             std::wstring_view computer = {});

// Pairs of hexadecimal digits as bytes; a trailing single digit is
// ignored, and a pair that is not hexadecimal ends the conversion (the
// remaining bytes stay 0).
TRegistryBytes HexToBytes(std::wstring_view text);

// Test seam: called with a value's name between the read of its size and
// the read of its data, to change the value at that moment as another
// program could. Null for none.
void SetRegistryValueReadHook(std::function<void(std::wstring_view)> hook);

// Plain local reads with an explicit view flag, for callers that run
// before or outside the setup's registry view.
TRegKey OpenKeyForRead(HKEY root, std::wstring_view path, REGSAM view = 0);
// A REG_SZ or REG_EXPAND_SZ value, unexpanded; none when missing or of another type.
std::optional<std::wstring> ReadRegistryText(HKEY root, std::wstring_view path, std::wstring_view name,
                                             REGSAM view = 0);
// A REG_DWORD value; none when missing or of another type.
std::optional<DWORD> ReadRegistryDWord(HKEY root, std::wstring_view path, std::wstring_view name, REGSAM view = 0);
// Plain local writes with an explicit view flag, for the same callers; the
// writers create the key when it is missing.
bool WriteRegistryText(HKEY root, std::wstring_view path, std::wstring_view name, std::wstring_view value,
                       DWORD& error, REGSAM view = 0);
bool WriteRegistryDWord(HKEY root, std::wstring_view path, std::wstring_view name, DWORD value, DWORD& error,
                        REGSAM view = 0);
bool DeleteRegistryValue(HKEY root, std::wstring_view path, std::wstring_view name, REGSAM view = 0);
// The key with everything below it.
bool DeleteRegistryKeyTree(HKEY root, std::wstring_view path, REGSAM view = 0);

}  // namespace kf

#pragma once
// Registry values, or a key with everything below it, kept whole so that
// what is deleted can be written back exactly: every value with its type
// and data, every subkey (parents before their subkeys). All calls work in
// the current registry view, on the local registry or on Computer's.
#include "engine/platform/RegistryAccess.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TRegistryEntry {
    // Below the kept key; empty for the key itself.
    std::wstring SubKey;
    // A key of its own; Name, Type and Data are unused then.
    bool IsKey = false;
    std::wstring Name;
    DWORD Type = REG_NONE;
    TRegistryBytes Data;
};
using TRegistryTree = std::vector<TRegistryEntry>;

// Key, its values and all its subkeys; a system error code, 0 on success.
DWORD ReadRegistryTree(HKEY root, std::wstring_view key, std::wstring_view computer, TRegistryTree& tree);
// One value of Key.
DWORD ReadRegistryEntry(HKEY root, std::wstring_view key, std::wstring_view name, std::wstring_view computer,
                        TRegistryTree& tree);
// Deletes what Tree holds below Key: the key itself with every subkey,
// deepest first, when Tree holds it, else its values. Stops at the first
// failure.
DWORD DeleteRegistryTree(HKEY root, std::wstring_view key, std::wstring_view computer, const TRegistryTree& tree);
// Creates every key and writes every value of Tree below Key.
DWORD WriteRegistryTree(HKEY root, std::wstring_view key, std::wstring_view computer, const TRegistryTree& tree);

// Four fields an entry: the subkey and the name as hexadecimal digits of
// their characters (no character of theirs can break a line of text),
// the type in decimal (empty for a key), the data as hexadecimal digits.
std::vector<std::wstring> RegistryTreeFields(const TRegistryTree& tree);
// False when the fields are not whole entries of that form.
bool RegistryTreeFromFields(std::span<const std::wstring> fields, TRegistryTree& tree);

}  // namespace kf

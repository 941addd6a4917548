#include "engine/platform/RegistryTree.h"

#include "engine/core/HexText.h"
#include "engine/core/Text.h"

#include <algorithm>

namespace kf {

namespace {

constexpr size_t kFieldsPerEntry = 4;

std::wstring Below(std::wstring_view key, const std::wstring& subKey) {
    return subKey.empty() ? std::wstring(key) : std::wstring(key) + L"\\" + subKey;
}

DWORD ReadValueInto(HKEY root, std::wstring_view key, const std::wstring& subKey, std::wstring_view name,
                    std::wstring_view computer, TRegistryTree& tree) {
    TRegistryEntry entry;
    entry.SubKey = subKey;
    entry.Name = name;
    DWORD error = 0;
    if (!RegistryReadAnyValue(root, Below(key, subKey), name, entry.Type, entry.Data, error, computer)) return error;
    tree.push_back(std::move(entry));
    return 0;
}

DWORD ReadKeyInto(HKEY root, std::wstring_view key, const std::wstring& subKey, std::wstring_view computer,
                  TRegistryTree& tree) {
    TRegistryEntry keyEntry;
    keyEntry.SubKey = subKey;
    keyEntry.IsKey = true;
    tree.push_back(std::move(keyEntry));
    const std::wstring path = Below(key, subKey);
    std::vector<std::wstring> names;
    DWORD error = 0;
    if (!RegistryListValueNames(root, path, names, error, computer)) return error;
    for (const auto& name : names)
        if (DWORD failed = ReadValueInto(root, key, subKey, name, computer, tree)) return failed;
    if (!RegistryListSubKeyNames(root, path, names, error, computer)) return error;
    for (const auto& name : names)
        if (DWORD failed = ReadKeyInto(root, key, subKey.empty() ? name : subKey + L"\\" + name, computer, tree))
            return failed;
    return 0;
}

std::wstring TextToHex(const std::wstring& text) {
    return HexText(reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(wchar_t));
}

bool IsHex(std::wstring_view text) {
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](wchar_t c) { return HexDigit(c) >= 0; });
}

bool HexToText(std::wstring_view hex, std::wstring& text) {
    if (!IsHex(hex) || hex.size() % 4 != 0) return false;
    TRegistryBytes bytes = HexToBytes(hex);
    text.assign(bytes.size() / sizeof(wchar_t), L'\0');
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(text.data()));
    return true;
}

}  // namespace

DWORD ReadRegistryTree(HKEY root, std::wstring_view key, std::wstring_view computer, TRegistryTree& tree) {
    tree.clear();
    return ReadKeyInto(root, key, L"", computer, tree);
}

DWORD ReadRegistryEntry(HKEY root, std::wstring_view key, std::wstring_view name, std::wstring_view computer,
                        TRegistryTree& tree) {
    return ReadValueInto(root, key, L"", name, computer, tree);
}

DWORD DeleteRegistryTree(HKEY root, std::wstring_view key, std::wstring_view computer, const TRegistryTree& tree) {
    DWORD error = 0;
    bool wholeKey = !tree.empty() && tree.front().IsKey;
    if (wholeKey) {
        // Parents come before their subkeys: backwards, every key is empty when its turn comes.
        for (auto entry = tree.rbegin(); entry != tree.rend(); ++entry)
            if (entry->IsKey && !RegistryDeleteKey(root, Below(key, entry->SubKey), error, computer)) return error;
        return 0;
    }
    for (const auto& entry : tree)
        if (!RegistryDeleteValue(root, Below(key, entry.SubKey), entry.Name, error, computer)) return error;
    return 0;
}

DWORD WriteRegistryTree(HKEY root, std::wstring_view key, std::wstring_view computer, const TRegistryTree& tree) {
    DWORD error = 0;
    for (const auto& entry : tree) {
        const std::wstring path = Below(key, entry.SubKey);
        bool done = entry.IsKey ? RegistryCreateKey(root, path, error, computer)
                                : RegistryWriteValue(root, path, entry.Name, entry.Type, entry.Data.data(),
                                                     static_cast<DWORD>(entry.Data.size()), error, computer);
        if (!done) return error;
    }
    return 0;
}

std::vector<std::wstring> RegistryTreeFields(const TRegistryTree& tree) {
    std::vector<std::wstring> fields;
    for (const auto& entry : tree) {
        fields.push_back(TextToHex(entry.SubKey));
        fields.push_back(entry.IsKey ? L"" : TextToHex(entry.Name));
        fields.push_back(entry.IsKey ? L"" : IntToText(static_cast<long long>(entry.Type)));
        fields.push_back(entry.IsKey ? L"" : HexText(entry.Data.data(), entry.Data.size()));
    }
    return fields;
}

bool RegistryTreeFromFields(std::span<const std::wstring> fields, TRegistryTree& tree) {
    tree.clear();
    if (fields.size() % kFieldsPerEntry != 0) return false;
    for (size_t i = 0; i < fields.size(); i += kFieldsPerEntry) {
        TRegistryEntry entry;
        entry.IsKey = fields[i + 2].empty();
        long long type = 0;
        if (!HexToText(fields[i], entry.SubKey) || !HexToText(fields[i + 1], entry.Name) || !IsHex(fields[i + 3]))
            return false;
        if (!entry.IsKey) {
            if (!TryTextToInt(fields[i + 2], type) || type < 0 || type > UINT32_MAX) return false;
            entry.Type = static_cast<DWORD>(type);
            entry.Data = HexToBytes(fields[i + 3]);
        }
        tree.push_back(std::move(entry));
    }
    return true;
}

}  // namespace kf

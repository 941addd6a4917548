#include "engine/platform/RegistryAccess.h"

#include "engine/core/HexText.h"
#include "engine/platform/Wow64.h"

#include <algorithm>
#include <functional>

namespace kf {

namespace {

// The longest key or value name the registry allows, with its null.
constexpr DWORD kMaxNameLength = 16384;
// RPC_S_PROCNUM_OUT_OF_RANGE: the remote registry does not know RegDeleteKeyExW.
constexpr DWORD kRemoteCallUnknown = 1745;

REGSAM View() { return static_cast<REGSAM>(RegistryViewFlag()); }

std::wstring Text(std::wstring_view text) { return std::wstring(text); }

// A value others keep growing is sized this many times at most.
constexpr int kSizeAttempts = 8;

std::function<void(std::wstring_view)> valueReadHook;

// Reads a value of any type into Data; Type receives the stored type. A
// value that grows between its size read and its data read is read again;
// one that never stops growing gives ERROR_RETRY.
DWORD QueryValue(HKEY key, std::wstring_view valueName, DWORD& type, TRegistryBytes& data) {
    std::wstring name = Text(valueName);
    for (int attempt = 0; attempt < kSizeAttempts; ++attempt) {
        DWORD size = 0;
        DWORD status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS) return status;
        if (valueReadHook) valueReadHook(valueName);
        data.assign(size, 0);
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return status;
        data.resize(size);
        return ERROR_SUCCESS;
    }
    return ERROR_RETRY;
}

DWORD ReadAnyType(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& stored,
                  TRegistryBytes& data, std::wstring_view computer, REGSAM view) {
    TRegKey remote, opened;
    DWORD error = OpenRegistryKey(root, key, KEY_READ, computer, remote, opened, view);
    if (error == ERROR_SUCCESS) error = QueryValue(opened.Get(), valueName, stored, data);
    if (error != ERROR_SUCCESS) data.clear();
    return error;
}

bool ReadTyped(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type, TRegistryBytes& data,
               DWORD& error, std::wstring_view computer, REGSAM view) {
    DWORD stored = 0;
    error = ReadAnyType(root, key, valueName, stored, data, computer, view);
    if (error != ERROR_SUCCESS || stored != type) data.clear();
    return error == ERROR_SUCCESS && stored == type;
}

// The stored characters without one terminating null.

bool ReadText(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type, std::wstring& text,
              DWORD& error, std::wstring_view computer) {
    TRegistryBytes data;
    bool read = ReadTyped(root, key, valueName, type, data, error, computer, View());
    text = RegistryBytesToText(data);
    return read;
}

bool SplitPath(std::wstring_view path, std::wstring& key, std::wstring& valueName) {
    size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring_view::npos) return false;
    key = Text(path.substr(0, slash));
    valueName = Text(path.substr(slash + 1));
    return true;
}

std::wstring RemoteName(std::wstring_view computer) {
    if (computer.empty() || computer.substr(0, 2) == L"\\\\") return Text(computer);
    return L"\\\\" + Text(computer);
}

bool WriteText(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type, std::wstring_view value,
               size_t nulls, DWORD& error, std::wstring_view computer) {
    std::wstring data = Text(value) + std::wstring(nulls, L'\0');
    return RegistryWriteValue(root, key, valueName, type, data.data(),
                              static_cast<DWORD>(data.size() * sizeof(wchar_t)), error, computer);
}

// Opens Key for writing, created when missing (non-volatile).
DWORD CreateKey(HKEY root, std::wstring_view key, std::wstring_view computer, TRegKey& remote, TRegKey& created,
                REGSAM view) {
    if (!computer.empty()) {
        DWORD status = RegConnectRegistryW(Text(computer).c_str(), root, remote.Receive());
        if (status != ERROR_SUCCESS) return status;
    }
    return RegCreateKeyExW(remote ? remote.Get() : root, Text(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_WRITE | view, nullptr, created.Receive(), nullptr);
}

bool WriteValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type, const void* data,
                DWORD size, DWORD& error, std::wstring_view computer, REGSAM view) {
    TRegKey remote, created;
    error = CreateKey(root, key, computer, remote, created, view);
    if (error == ERROR_SUCCESS)
        error = RegSetValueExW(created.Get(), Text(valueName).c_str(), 0, type, static_cast<const BYTE*>(data), size);
    return error == ERROR_SUCCESS;
}

LSTATUS EnumValueName(HKEY key, DWORD index, LPWSTR name, LPDWORD length) {
    return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}
LSTATUS EnumKeyName(HKEY key, DWORD index, LPWSTR name, LPDWORD length) {
    return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

bool ListNames(HKEY root, std::wstring_view key, std::vector<std::wstring>& names, DWORD& error,
               std::wstring_view computer, LSTATUS (*enumerate)(HKEY, DWORD, LPWSTR, LPDWORD)) {
    names.clear();
    TRegKey remote, opened;
    error = OpenRegistryKey(root, key, KEY_READ, computer, remote, opened, View());
    if (error != ERROR_SUCCESS) return false;
    std::wstring name(kMaxNameLength, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = kMaxNameLength;
        LSTATUS status = enumerate(opened.Get(), index, name.data(), &length);
        if (status == ERROR_NO_MORE_ITEMS) return true;
        if (status != ERROR_SUCCESS) {
            error = static_cast<DWORD>(status);
            return false;
        }
        names.emplace_back(name.data(), length);
    }
}

}  // namespace

void SetRegistryValueReadHook(std::function<void(std::wstring_view)> hook) { valueReadHook = std::move(hook); }

std::wstring RegistryBytesToText(const TRegistryBytes& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::copy_n(data.data(), text.size() * sizeof(wchar_t), reinterpret_cast<uint8_t*>(text.data()));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

DWORD ConnectRegistryRoot(HKEY root, std::wstring_view computer, TRegKey& remote, HKEY& connected) {
    connected = root;
    if (computer.empty()) return ERROR_SUCCESS;
    DWORD status = RegConnectRegistryW(Text(computer).c_str(), root, remote.Receive());
    if (status == ERROR_SUCCESS) connected = remote.Get();
    return status;
}

DWORD OpenRegistryKey(HKEY root, std::wstring_view key, REGSAM access, std::wstring_view computer, TRegKey& remote,
                      TRegKey& opened, REGSAM view) {
    HKEY connected = nullptr;
    DWORD status = ConnectRegistryRoot(root, computer, remote, connected);
    if (status != ERROR_SUCCESS) return status;
    return RegOpenKeyExW(connected, Text(key).c_str(), 0, access | view, opened.Receive());
}

DWORD OpenRegistryKeyItself(HKEY root, std::wstring_view key, REGSAM access, TRegKey& opened) {
    return RegOpenKeyExW(root, Text(key).c_str(), REG_OPTION_OPEN_LINK, access | View(), opened.Receive());
}

DWORD RegistryWriteKeySecurity(HKEY key, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
    return RegSetKeySecurity(key, what, descriptor);
}

bool RegistryReadValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type,
                       TRegistryBytes& data, DWORD& error, std::wstring_view computer) {
    return ReadTyped(root, key, valueName, type, data, error, computer, View());
}

bool RegistryReadValueByPath(HKEY root, std::wstring_view path, DWORD type, TRegistryBytes& data, DWORD& error,
                             std::wstring_view computer) {
    error = 0;
    std::wstring key, valueName;
    if (!SplitPath(path, key, valueName)) return false;
    return ReadTyped(root, key, valueName, type, data, error, computer, View());
}

bool RegistryWriteValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD type,
                        const void* data, DWORD size, DWORD& error, std::wstring_view computer) {
    return WriteValue(root, key, valueName, type, data, size, error, computer, View());
}

bool RegistryReadAnyValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& type,
                          TRegistryBytes& data, DWORD& error, std::wstring_view computer) {
    error = ReadAnyType(root, key, valueName, type, data, computer, View());
    return error == ERROR_SUCCESS;
}

bool RegistryCreateKey(HKEY root, std::wstring_view key, DWORD& error, std::wstring_view computer) {
    TRegKey remote, created;
    error = CreateKey(root, key, computer, remote, created, View());
    return error == ERROR_SUCCESS;
}

bool RegistryReadString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring& text,
                        DWORD& error, std::wstring_view computer) {
    return ReadText(root, key, valueName, REG_SZ, text, error, computer);
}

bool RegistryReadExpandString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring& text,
                              DWORD& error, std::wstring_view computer) {
    return ReadText(root, key, valueName, REG_EXPAND_SZ, text, error, computer);
}

bool RegistryReadMultiString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring& text,
                             DWORD& error, std::wstring_view computer) {
    return ReadText(root, key, valueName, REG_MULTI_SZ, text, error, computer);
}

bool RegistryReadDWord(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& value, DWORD& error,
                       std::wstring_view computer) {
    TRegistryBytes data;
    if (!ReadTyped(root, key, valueName, REG_DWORD, data, error, computer, View())) return false;
    value = 0;
    std::copy_n(data.data(), std::min(data.size(), sizeof value), reinterpret_cast<uint8_t*>(&value));
    return true;
}

bool RegistryReadMultiStringByPath(HKEY root, std::wstring_view path, std::wstring& text,
                                   std::wstring_view computer) {
    TRegistryBytes data;
    DWORD error = 0;
    bool read = RegistryReadValueByPath(root, path, REG_MULTI_SZ, data, error, RemoteName(computer));
    text = RegistryBytesToText(data);
    return read;
}

bool RegistryReadBinaryByPath(HKEY root, std::wstring_view path, TRegistryBytes& bytes, std::wstring_view computer) {
    DWORD error = 0;
    return RegistryReadValueByPath(root, path, REG_BINARY, bytes, error, RemoteName(computer));
}

bool RegistryWriteString(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring_view value,
                         DWORD& error, std::wstring_view computer) {
    return WriteText(root, key, valueName, REG_SZ, value, 1, error, computer);
}

bool RegistryWriteExpandString(HKEY root, std::wstring_view key, std::wstring_view valueName,
                               std::wstring_view value, DWORD& error, std::wstring_view computer) {
    return WriteText(root, key, valueName, REG_EXPAND_SZ, value, 1, error, computer);
}

bool RegistryWriteMultiString(HKEY root, std::wstring_view key, std::wstring_view valueName,
                              std::wstring_view value, DWORD& error, std::wstring_view computer) {
    return WriteText(root, key, valueName, REG_MULTI_SZ, value, 2, error, computer);
}

std::vector<std::wstring> MultiStringItems(std::wstring_view text) {
    std::vector<std::wstring> items;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(L'\0', start), text.size());
        if (end == start) break;
        items.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::wstring JoinMultiString(const std::vector<std::wstring>& items) {
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += L'\0';
        text += items[i];
    }
    return text;
}

bool RegistryWriteDWord(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD value, DWORD& error,
                        std::wstring_view computer) {
    return RegistryWriteValue(root, key, valueName, REG_DWORD, &value, sizeof value, error, computer);
}

bool RegistryWriteBinary(HKEY root, std::wstring_view key, std::wstring_view valueName, const TRegistryBytes& bytes,
                         DWORD& error, std::wstring_view computer) {
    return RegistryWriteValue(root, key, valueName, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()),
                              error, computer);
}

bool RegistryKeyExists(HKEY root, std::wstring_view key, std::wstring_view computer) {
    TRegKey remote, opened;
    return OpenRegistryKey(root, key, KEY_READ, computer, remote, opened, View()) == ERROR_SUCCESS;
}

bool RegistryValueType(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& type,
                       std::wstring_view computer) {
    TRegKey remote, opened;
    return OpenRegistryKey(root, key, KEY_READ, computer, remote, opened, View()) == ERROR_SUCCESS &&
           RegQueryValueExW(opened.Get(), Text(valueName).c_str(), nullptr, &type, nullptr, nullptr) ==
               ERROR_SUCCESS;
}

bool RegistryValueExists(HKEY root, std::wstring_view key, std::wstring_view valueName, std::wstring_view computer) {
    DWORD type = 0;
    return RegistryValueType(root, key, valueName, type, computer);
}

bool RegistryKeyHasDefaultValue(HKEY root, std::wstring_view key, std::wstring_view computer) {
    return RegistryValueExists(root, key, L"", computer);
}

bool IsRegistryKeyEmpty(HKEY root, std::wstring_view key, std::wstring_view computer) {
    TRegKey remote, opened;
    if (OpenRegistryKey(root, key, KEY_READ, computer, remote, opened, View()) != ERROR_SUCCESS) return false;
    DWORD subKeys = 0, values = 0;
    return RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subKeys == 0 && values == 0;
}

bool RegistryDeleteValue(HKEY root, std::wstring_view key, std::wstring_view valueName, DWORD& error,
                         std::wstring_view computer) {
    TRegKey remote, opened;
    error = OpenRegistryKey(root, key, KEY_WRITE, computer, remote, opened, View());
    if (error == ERROR_SUCCESS) error = RegDeleteValueW(opened.Get(), Text(valueName).c_str());
    return error == ERROR_SUCCESS;
}

bool RegistryDeleteKey(HKEY root, std::wstring_view key, DWORD& error, std::wstring_view computer) {
    TRegKey remote;
    error = 0;
    if (!computer.empty()) error = RegConnectRegistryW(Text(computer).c_str(), root, remote.Receive());
    if (error != ERROR_SUCCESS) return false;
    HKEY base = remote ? remote.Get() : root;
    std::wstring path = Text(key);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    error = RegDeleteKeyExW(base, path.c_str(), View(), 0);
    if (error == kRemoteCallUnknown) error = RegDeleteKeyW(base, path.c_str());
    return error == ERROR_SUCCESS;
}

bool RegistryListValueNames(HKEY root, std::wstring_view key, std::vector<std::wstring>& names, DWORD& error,
                            std::wstring_view computer) {
    return ListNames(root, key, names, error, computer, EnumValueName);
}

bool RegistryListSubKeyNames(HKEY root, std::wstring_view key, std::vector<std::wstring>& names, DWORD& error,
                             std::wstring_view computer) {
    return ListNames(root, key, names, error, computer, EnumKeyName);
}

TRegistryBytes HexToBytes(std::wstring_view text) {
    TRegistryBytes bytes(text.size() / 2, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) break;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

TRegKey OpenKeyForRead(HKEY root, std::wstring_view path, REGSAM view) {
    TRegKey remote, key;
    OpenRegistryKey(root, path, KEY_READ, {}, remote, key, view);
    return key;
}

std::optional<std::wstring> ReadRegistryText(HKEY root, std::wstring_view path, std::wstring_view name,
                                             REGSAM view) {
    TRegistryBytes data;
    DWORD type = 0;
    if (ReadAnyType(root, path, name, type, data, {}, view) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::wstring text = RegistryBytesToText(data);
    // The text ends at its first null, as the system's own readers take it.
    return text.substr(0, text.find(L'\0'));
}

std::optional<DWORD> ReadRegistryDWord(HKEY root, std::wstring_view path, std::wstring_view name, REGSAM view) {
    TRegistryBytes data;
    DWORD error = 0, value = 0;
    if (!ReadTyped(root, path, name, REG_DWORD, data, error, {}, view)) return std::nullopt;
    std::copy_n(data.data(), std::min(data.size(), sizeof value), reinterpret_cast<uint8_t*>(&value));
    return value;
}

bool WriteRegistryText(HKEY root, std::wstring_view path, std::wstring_view name, std::wstring_view value,
                       DWORD& error, REGSAM view) {
    std::wstring data = Text(value);
    return WriteValue(root, path, name, REG_SZ, data.c_str(), static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)),
                      error, {}, view);
}

bool WriteRegistryDWord(HKEY root, std::wstring_view path, std::wstring_view name, DWORD value, DWORD& error,
                        REGSAM view) {
    return WriteValue(root, path, name, REG_DWORD, &value, sizeof value, error, {}, view);
}

bool DeleteRegistryValue(HKEY root, std::wstring_view path, std::wstring_view name, REGSAM view) {
    TRegKey remote, opened;
    return OpenRegistryKey(root, path, KEY_SET_VALUE, {}, remote, opened, view) == ERROR_SUCCESS &&
           RegDeleteValueW(opened.Get(), Text(name).c_str()) == ERROR_SUCCESS;
}

bool DeleteRegistryKeyTree(HKEY root, std::wstring_view path, REGSAM view) {
    TRegKey remote, opened;
    if (OpenRegistryKey(root, path, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE, {}, remote,
                        opened, view) != ERROR_SUCCESS ||
        RegDeleteTreeW(opened.Get(), nullptr) != ERROR_SUCCESS)
        return false;
    opened.Reset();
    return RegDeleteKeyExW(root, Text(path).c_str(), view, 0) == ERROR_SUCCESS;
}

}  // namespace kf

#include "interpreter/RunEnvironment.h"

#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/records/ProductCache.h"
#include "interpreter/ProductRegistration.h"

namespace kf {

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

// A file the engine reads whole is never larger than this.
constexpr LONGLONG kLargestFile = 0x40000000;

std::string ReadFileBytes(const std::wstring& path) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargestFile)
        throw EEngineError(L"Cannot open file \"" + path + L"\"");
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        throw EEngineError(L"Cannot read file \"" + path + L"\"");
    return bytes;
}

std::wstring UninstallProgramUnder(HKEY root) {
    std::wstring key = kUninstallKey + GetScriptVariable(L"TITLE");
    std::wstring program = ReadRegistryText(root, key, L"UninstallString").value_or(L"");
    // The first quote goes, and everything from the next one on.
    size_t quote = program.find(L'"');
    if (quote != std::wstring::npos) program.erase(quote, 1);
    quote = program.find(L'"');
    if (quote != std::wstring::npos) program.erase(quote);
    return program;
}

std::wstring InstalledUninstallProgram() {
    return UninstallProgramUnder(ProductRegistrationRoot());
}

}  // namespace kf

#pragma once
// What reg.exe shows of a registry key and its subkeys: the tests check
// the registry through a reader of its own rather than the engine's.
#include <windows.h>

#include <cstdio>
#include <string>

namespace kf::test {

// reg.exe always prints something; a start that failed under load is tried again.
inline std::string RegQuery(const std::wstring& key, const std::wstring& view = L"/reg:64") {
    std::string text;
    for (int attempt = 0; attempt < 3 && text.empty(); ++attempt) {
        FILE* pipe = _wpopen((L"reg query \"" + key + L"\" /s " + view + L" 2>nul").c_str(), L"rt");
        if (!pipe) continue;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        _pclose(pipe);
    }
    return text;
}

}  // namespace kf::test

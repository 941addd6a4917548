#pragma once
// Stands in for the Windows language queries while a test runs.
#include <string>
#include <vector>

#include "engine/core/UiLanguage.h"

namespace kf::test {

class FakeUiLanguageQueries : public IUiLanguageQueries {
public:
    unsigned short systemDefault = 1033;
    unsigned short userDefault = 1033;
    unsigned long majorVersion = 10;
    bool preferredFails = false;
    std::wstring preferred = std::wstring(L"0409\0\0", 6);  // multi-string, as Windows gives it
    struct Call {
        unsigned long flags;
        bool withBuffer;
        unsigned long size;
    };
    std::vector<Call> preferredCalls;

    FakeUiLanguageQueries() { SetUiLanguageQueries(this); }
    ~FakeUiLanguageQueries() override { SetUiLanguageQueries(nullptr); }

    unsigned short SystemDefaultUiLanguage() override { return systemDefault; }
    unsigned short UserDefaultUiLanguage() override { return userDefault; }
    unsigned long WindowsMajorVersion() override { return majorVersion; }
    bool SystemPreferredUiLanguages(unsigned long flags, unsigned long* count, wchar_t* buffer,
                                    unsigned long* size) override {
        preferredCalls.push_back({flags, buffer != nullptr, *size});
        if (preferredFails) return false;
        if (buffer) {
            if (*size < preferred.size()) return false;
            preferred.copy(buffer, preferred.size());
        }
        *size = static_cast<unsigned long>(preferred.size());
        *count = 1;
        return true;
    }
};

}  // namespace kf::test

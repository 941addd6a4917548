#pragma once
// A dialog folder for page tests: the licence page's form file copied in
// under a name, its rules file written beside it, and the runtime started
// on the folder (and freed at the end).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/PageRegistry.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "tests/engine/TestFiles.h"

namespace kf::test {

inline std::wstring BuiltFixture(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSilent(false);
        InitDialogRuntime(folder.Path());
    }
    void TearDown() override {
        FreeDialogRuntime();
        SetSilent(false);
    }

    // The built page Fixture (the licence page by default) as FileName in
    // the folder with Rules as its side file.
    std::wstring AddPageFile(const std::wstring& fileName, const std::vector<std::wstring>& rules = {},
                             const wchar_t* fixture = L"licence.dfm") {
        std::wstring path = folder / fileName;
        CopyFileW(BuiltFixture(fixture).c_str(), path.c_str(), FALSE);
        std::string text;
        for (const std::wstring& rule : rules) text += WideToUtf8(rule) + "\r\n";
        WriteBytes(path + L".zovf", text);
        return path;
    }

    TempDir folder;
};

}  // namespace kf::test

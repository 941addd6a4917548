#include <gtest/gtest.h>

#include <windows.h>

#include <shobjidl.h>
#include <wrl/client.h>

#include "engine/platform/ComInit.h"
#include "services/ShortcutProperties.h"
#include "tests/engine/TestFiles.h"
#include "tests/services/RecordingShellLink.h"

namespace kf {
namespace {

using Microsoft::WRL::ComPtr;

std::wstring ShortcutTarget(const std::wstring& path) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    wchar_t target[MAX_PATH] = L"";
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) &&
        SUCCEEDED(link.As(&file)) && SUCCEEDED(file->Load(path.c_str(), STGM_READ)))
        link->GetPath(target, MAX_PATH, nullptr, 0);
    return target;
}

void MakeShortcut(const std::wstring& path, const std::wstring& target) {
    ComPtr<IShellLinkW> link;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)));
    ASSERT_HRESULT_SUCCEEDED(link->SetPath(target.c_str()));
    ComPtr<IPersistFile> file;
    ASSERT_HRESULT_SUCCEEDED(link.As(&file));
    ASSERT_HRESULT_SUCCEEDED(file->Save(path.c_str(), TRUE));
}

// The shell's own shortcut object under Wine: the calls go through and the
// shortcut is saved intact. (Wine accepts the value but keeps no shortcut
// properties, so the stored option is checked with the recording object.)
TEST(ShortcutProperties, AWineShortcutTakesTheNoPinMarkIntact) {
    TComInit com;
    test::TempDir folder;
    std::wstring shortcut = folder / L"App.lnk";
    MakeShortcut(shortcut, L"C:\\windows\\notepad.exe");
    EXPECT_EQ(SetNoPinOnInstall(shortcut), S_OK);
    EXPECT_EQ(ShortcutTarget(shortcut), L"C:\\windows\\notepad.exe");
}

TEST(ShortcutProperties, MissingAndBrokenShortcutsAreLeftAsTheyAre) {
    test::TempDir folder;
    std::wstring missing = folder / L"Missing.lnk";
    EXPECT_EQ(SetNoPinOnInstall(missing), S_FALSE);
    EXPECT_FALSE(IsExistingFile(missing));

    std::wstring broken = folder / L"Broken.lnk";
    test::WriteBytes(broken, "not a shortcut");
    EXPECT_TRUE(FAILED(SetNoPinOnInstall(broken)));
    EXPECT_EQ(test::ReadBytes(broken), "not a shortcut");
}

constexpr wchar_t StartPinOptionOne[] = L"SetValue {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} 12 19 1";

TEST(ShortcutProperties, NoPinOnInstallWritesStartPinOptionOneAndSavesInPlace) {
    test::TempDir folder;
    std::wstring shortcut = folder / L"App.lnk";
    test::WriteBytes(shortcut, "");
    test::TRecordingShellLink link;
    EXPECT_EQ(SetNoPinOnInstall(shortcut), S_OK);
    EXPECT_EQ(link.Calls, (std::vector<std::wstring>{L"Load " + shortcut + L" 2", StartPinOptionOne, L"Commit",
                                                     L"Save " + shortcut + L" 1"}));
}

// Every setter loads the shortcut read-write, changes one thing and saves
// it in place; a missing shortcut is left alone.
TEST(ShortcutProperties, EachSetterWritesItsOwnProperty) {
    test::TempDir folder;
    std::wstring shortcut = folder / L"App.lnk";
    test::WriteBytes(shortcut, "");
    const std::wstring set = L"SetValue {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3} ";
    const struct {
        const wchar_t* Name;
        HRESULT (*Call)(const std::wstring&);
        std::vector<std::wstring> Change;
    } cases[] = {
        {L"app id", [](const std::wstring& s) { return SetAppUserModelId(s, L"Kf.App.1"); },
         {set + L"5 31 Kf.App.1", L"Commit"}},
        {L"not new", SetExcludeFromShowInNewInstall, {set + L"8 11 -1", L"Commit"}},
        {L"prevent pinning", SetPreventPinning, {set + L"9 11 -1", L"Commit"}},
        {L"user pinned", [](const std::wstring& s) { return SetStartPinOption(s, true, false); },
         {set + L"12 19 2", L"Commit"}},
        {L"default pin", [](const std::wstring& s) { return SetStartPinOption(s, true, true); },
         {set + L"12 19 0", L"Commit"}},
        // SLDF_HAS_ARGS kept, SLDF_RUNAS_USER added.
        {L"run as admin", SetShortcutRunAsAdmin, {L"GetFlags", L"SetFlags 2020"}},
    };
    for (const auto& c : cases) {
        test::TRecordingShellLink link;
        EXPECT_EQ(c.Call(shortcut), S_OK) << c.Name;
        std::vector<std::wstring> expected = {L"Load " + shortcut + L" 2"};
        expected.insert(expected.end(), c.Change.begin(), c.Change.end());
        expected.push_back(L"Save " + shortcut + L" 1");
        EXPECT_EQ(link.Calls, expected) << c.Name;

        EXPECT_EQ(c.Call(folder / L"Missing.lnk"), S_FALSE) << c.Name;
    }
}

// A failing step ends the call with its error; nothing after it runs, so a
// shortcut that did not take the mark is never saved.
TEST(ShortcutProperties, AFailingStepIsReportedAndNothingIsSaved) {
    test::TempDir folder;
    std::wstring shortcut = folder / L"App.lnk";
    test::WriteBytes(shortcut, "");
    const struct {
        const wchar_t* Failing;
        size_t Calls;
    } cases[] = {{L"Load", 1}, {L"SetValue", 2}, {L"Commit", 3}, {L"Save", 4}};
    for (const auto& c : cases) {
        test::TRecordingShellLink link;
        link.Failing = c.Failing;
        EXPECT_EQ(SetNoPinOnInstall(shortcut), E_FAIL) << c.Failing;
        EXPECT_EQ(link.Calls.size(), c.Calls) << c.Failing;
    }
}

}  // namespace
}  // namespace kf

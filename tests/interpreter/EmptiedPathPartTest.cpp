// A command that deletes, moves, renames, writes or changes the rights or
// attributes of what a path names, given a path with a part made only of
// variables that come out empty ("C:\Data\$SUB$" with SUB empty): the line
// is a runtime error before anything runs, where the command acted on the
// folder or key above, with what else it holds.
#include "engine/core/ScriptVariables.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kf::test {
namespace {

const std::wstring kArchiveFixtures = std::wstring(KF_WORKERS_FIXTURES) + L"\\archives";
constexpr wchar_t kEmptiedKey[] = L"Software\\KfEmptiedPart";

// The access list of a file, folder or key as text.
std::wstring AccessText(PSECURITY_DESCRIPTOR descriptor) {
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
        return L"?";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::wstring FileAccess(const std::wstring& path) {
    DWORD size = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<BYTE> descriptor(size ? size : 1);
    if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size)) return L"?";
    return AccessText(descriptor.data());
}

std::wstring KeyAccess() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEmptiedKey, 0, READ_CONTROL | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return L"no key";
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> descriptor(size ? size : 1);
    const bool read = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read ? AccessText(descriptor.data()) : L"?";
}

// Every entry of the tree, the tree itself included, with its attributes,
// access list and bytes.
std::wstring TreeState(const std::wstring& tree) {
    std::wstring state;
    const auto add = [&](const std::filesystem::path& path) {
        state += path.wstring() + L" " + std::to_wstring(GetFileAttributesW(path.c_str())) + L" " +
                 FileAccess(path.wstring());
        if (std::filesystem::is_regular_file(path))
            state += L" " + std::to_wstring(std::hash<std::string>()(ReadBytes(path.wstring())));
        state += L"\n";
    };
    if (!std::filesystem::exists(tree)) return L"no tree";
    add(tree);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) add(entry.path());
    return state;
}

// The key's values and subkeys, each below its key, in the registry's order.
std::wstring KeyText(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return L"no " + path + L"\n";
    std::wstring text = path + L"\n";
    wchar_t name[256];
    wchar_t data[256];
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = 256, size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size)) break;
        text += std::wstring(L" ") + name + L"=" + std::wstring(data, size / sizeof(wchar_t)) + L"\n";
    }
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = 256;
        if (RegEnumKeyExW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr)) break;
        subkeys.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::wstring& subkey : subkeys) text += KeyText(path + L"\\" + subkey);
    return text;
}

std::wstring KeyState() { return KeyText(kEmptiedKey) + KeyAccess(); }

void SetText(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text.c_str(),
                    DWORD((text.size() + 1) * sizeof(wchar_t)));
}

void DeleteKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kEmptiedKey); }

// The folder "tree" with a user's file, an INI file, an XML file and an
// archive, and its subfolder "sib" (the sibling of the folder the paths
// mean); the key with its default value, a value and the subkey "Other".
class EmptiedPathPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fill();
        PendingNativeLog().Clear();
        SetSilent(true);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-EMPTIED-PART}";
            values.RevisionCode = L"{KF-EMPTIED-REVISION}";
        };
    }
    void TearDown() override {
        SetSilent(false);
        DeleteKey();
        PendingNativeLog().Clear();
        SetSetupPlatform(L"Win32");
    }
    // The folder and the key as they were before any line ran.
    void Fill() {
        std::filesystem::remove_all(tree);
        std::filesystem::remove_all(root / L"moved");
        std::filesystem::create_directories(tree / L"sib");
        WriteBytes(tree / L"user.txt", "mine");
        WriteBytes(tree / L"user.ini", "[Main]\r\nKey=mine\r\n");
        WriteBytes(tree / L"user.xml", "<root><a>mine</a></root>");
        std::filesystem::copy_file(kArchiveFixtures + L"\\lzma2.7z", tree / L"data.7z");
        WriteBytes(tree / L"sib\\keep.txt", "kept");
        DeleteKey();
        SetText(kEmptiedKey, nullptr, L"mine");
        SetText(kEmptiedKey, L"Text", L"mine");
        SetText(std::wstring(kEmptiedKey) + L"\\Other", L"Keep", L"kept");
    }

    TempDir root;
    const std::filesystem::path tree = root / L"tree";
    TScriptRunner runner;
};

TEST_F(EmptiedPathPartTest, APartOfVariablesThatComeOutEmptyIsARuntimeErrorOfItsLine) {
    const std::wstring folder = tree.wstring(), emptied = folder + L"\\$KFSUB$";
    const std::wstring key = std::wstring(kEmptiedKey) + L"\\$KFSUB$";
    const auto access = [](const std::wstring& object, bool file) {
        return TLine{L"Set Access Control",
                     {object, L"FALSE", L"FALSE", L"FALSE", L"FALSE", L"", L"FALSE", L"FALSE", L"FALSE", L"FALSE",
                      L"TRUE", file ? L"TRUE" : L"FALSE", L"FALSE", file ? L"FALSE" : L"TRUE", L"FALSE", L"FALSE"}};
    };
    struct Case {
        TLine line;
        const wchar_t* part = L"$KFSUB$";
    } cases[] = {
        {{L"Remove Directory", {emptied}}},
        {{L"Remove Directory", {folder + L"\\$KFDOT$"}}, L"$KFDOT$"},
        {{L"Remove Directory", {folder + L"\\$KFSUB$$KFSUB$\\"}}, L"$KFSUB$$KFSUB$"},
        {{L"Delete Files Recursive", {emptied + L"\\*.*"}}},
        {{L"Rename File/Folder", {emptied, root / L"moved"}}},
        {{L"Set File Attributes", {emptied, L"TRUE", L"FALSE", L"TRUE", L"FALSE"}}},
        {{L"Write to Binary File", {emptied + L"\\user.txt", L"XYZ", L"0", L"FALSE"}}},
        {{L"Write to Text File", {emptied + L"\\user.txt", L"added", L"FALSE"}}},
        {{L"Save Feature Selections", {emptied + L"\\user.txt"}}},
        {{L"Edit XML File",
          {emptied + L"\\user.xml", L"", L"0", L"root\\a", L"changed", L"", L"0", L"FALSE", L"FALSE", L"FALSE"}}},
        {{L"Edit XML File",
          {folder + L"\\user.xml", L"", L"0", L"root\\a\\$KFSUB$", L"", L"", L"3", L"FALSE", L"FALSE", L"FALSE"}}},
        {{L"Extract 7Zip Archive", {kArchiveFixtures + L"\\lzma2.7z", emptied, L"RESULT", L"", L"TRUE", L"FALSE"}}},
        {{L"Delete 7Zip Archive", {emptied + L"\\data.7z", L"", L"*", L"RESULT"}}},
        {{L"Delete 7Zip Archive", {folder + L"\\data.7z", L"", L"$KFSUB$", L"RESULT"}}},
        {{L"Compress 7Zip Archive", {emptied + L"\\data.7z", L"", folder + L"\\sib\\keep.txt", L"", L"0", L"",
                                     L"FALSE", L"FALSE", L"FALSE", L"RESULT"}}},
        {access(emptied, true)},
        {{L"Register Library", {emptied + L"\\user.txt", L"FALSE", L"RESULT"}}},
        {{L"Create Share", {emptied, L"KfEmptied", L""}}},
        // Run at once by the native engine.
        {{L"Delete Files", {emptied, L"*.*", L"TRUE", L"FALSE"}}},
        {{L"Copy/Move Local Files", {emptied, L"*.*", root / L"moved", L"", L"FALSE", L""}}},
        {{L"Copy/Move Local Files", {folder + L"\\sib", L"keep.txt", emptied, L"", L"TRUE", L""}}},
        {{L"Create Folder", {emptied}}},
        {{L"Edit INI File", {emptied, L"user.ini", L"0", L"Main", L"Key", L"changed"}}},
        {{L"Edit INI File", {folder, L"$KFSUB$", L"0", L"Main", L"Key", L"changed"}}},
        {{L"Edit INI File", {folder, L"user.ini", L"2", L"$KFSUB$", L"Key", L""}}},
        {{L"Edit INI File", {folder, L"user.ini", L"2", L"Main", L"$KFSUB$", L""}}},
        {{L"Create Shortcut", {L"$KFSUB$", L"", folder, folder + L"\\user.txt"}}},
        {{L"Register Assembly", {emptied + L"\\user.txt", L"4", L"FALSE", L""}}},
        {{L"Create Shortcut", {L"App", L"", emptied, folder + L"\\user.txt"}}},
        // The registry.
        {{L"Delete Registry", {L"", L"1", key, L"", L"TRUE"}}},
        {{L"Delete Registry", {L"", L"1", key + L"\\", L"Text", L"FALSE"}}},
        {{L"Delete Registry", {L"", L"1", kEmptiedKey, L"$KFSUB$", L"FALSE"}}},
        {{L"Write Registry", {L"", L"1", key, L"Text", L"changed", L"TRUE", L""}}},
        {{L"Write Registry", {L"", L"1", kEmptiedKey, L"$KFSUB$", L"changed", L"TRUE", L""}}},
        {access(L"HKEY_CURRENT_USER\\" + key, false)},
        {{L"Set Environment", {L"$KFSUB$", L"changed", L"0", L"2", L"FALSE", L"FALSE"}}},
        {{L"Create File Type", {L"$KFSUB$", folder + L"\\user.txt", L"", L"", L"0", L".kfemptied", L"open", L"FALSE",
                                L"FALSE", L"", L"FALSE", L"TRUE"}}},
        // Names of a service of the system.
        {{L"Delete Scheduled Task", {L"\\KfEmptied\\$KFSUB$", L""}}},
        {{L"Delete Virtual Folder", {L"1", L"$KFSUB$"}}},
        {{L"Set IIS Property", {L"1", L"$KFSUB$", L"DefaultDoc", L"changed"}}},
        {{L"Create Virtual Folder", {L"$KFSUB$", folder, L"FALSE", L"TRUE", L"FALSE", L"FALSE", L"FALSE", L"FALSE",
                                     L"", L"", L"", L"", L"", L"", L"", L"", L"", L"1"}}},
    };
    const std::wstring treeBefore = TreeState(folder), keyBefore = KeyState();
    ASSERT_NE(treeBefore.find(L"keep.txt"), std::wstring::npos);
    ASSERT_NE(keyBefore.find(L"Other"), std::wstring::npos);
    for (const Case& c : cases) {
        std::wstring shown = c.line.Command + L":";
        for (const std::wstring& param : c.line.Params) shown += L" " + param + L" |";
        SCOPED_TRACE(shown);
        Fill();
        const TScriptRunResult result = runner.RunLines({
            {L"Set Variable", {L"KFSUB", L""}},
            {L"Set Variable", {L"KFDOT", L" ."}},
            {L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
            {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"FALSE"}},
            {L"Set 64 Bit Mode", {L"FALSE", L"FALSE", L"TRUE"}},
            c.line,
            {L"Set Variable", {L"AFTER", L"ran"}},
        });
        EXPECT_EQ(result.ExitCode, 11);
        EXPECT_TRUE(runner.TraceHas(L"has a part \"" + std::wstring(c.part) + L"\" that comes out empty"));
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
        EXPECT_EQ(TreeState(folder), treeBefore) << "the folder above and its sibling are kept";
        EXPECT_EQ(KeyState(), keyBefore) << "the key above and its sibling are kept";
        EXPECT_FALSE(FileExists(root / L"moved"));
        EXPECT_EQ(PendingNativeLog().Count(), 0u);
        PendingNativeLog().Clear();
    }
}

// A part with text beside its variable, a variable that holds a whole path
// and a literal backslash at the end still name what they name.
TEST_F(EmptiedPathPartTest, APartThatNamesSomethingStillActs) {
    const std::wstring folder = tree.wstring();
    const TScriptRunResult result = runner.RunLines({
        {L"Set Variable", {L"KFSUB", L""}},
        {L"Set Variable", {L"KFWHOLE", folder + L"\\user.txt"}},
        {L"Set 64 Bit Mode", {L"FALSE", L"FALSE", L"TRUE"}},
        {L"Remove Directory", {folder + L"\\sib$KFSUB$"}},
        {L"Write to Text File", {L"$KFWHOLE$", L"added", L"FALSE"}},
        {L"Delete Registry", {L"", L"1", std::wstring(kEmptiedKey) + L"\\Other\\", L"", L"TRUE"}},
    });
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_FALSE(FileExists(tree / L"sib"));
    EXPECT_NE(ReadBytes(tree / L"user.txt").find("added"), std::string::npos);
    EXPECT_EQ(KeyState().find(L"Other"), std::wstring::npos);
}

}  // namespace
}  // namespace kf::test

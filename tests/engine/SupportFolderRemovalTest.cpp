#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/HeldFolder.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Platform.h"
#include "engine/records/TrustedDeletion.h"
#include "engine/startup/SupportFolder.h"

#include "TestFiles.h"
#include "TestLinks.h"

#include <gtest/gtest.h>

#include <string>

using namespace kf;
using kf::test::MakeFolderLink;
using kf::test::ReadBytes;
using kf::test::RemoveLeftoverLink;
using kf::test::TempDir;
using kf::test::WriteBytes;
using kf::test::WriteFileWithAttributes;

namespace {

constexpr int kFiles = 12;

std::wstring FileName(int n) { return L"f" + std::to_wstring(n) + L".txt"; }

// A support folder as a run leaves it, and beside it a folder of the
// setup's user whose files carry the names of those in the support
// folder's "sub".
struct TRemovalScene {
    TRemovalScene() {
        CreateDirectoryW(user.c_str(), nullptr);
        CreateDirectoryW((support + L"sub").c_str(), nullptr);
        for (int n = 0; n < kFiles; ++n) {
            WriteBytes(user + L"\\" + FileName(n), "mine");
            WriteBytes(support + L"sub\\" + FileName(n), "payload");
        }
    }
    ~TRemovalScene() {
        SetHeldFolderEntryHook(nullptr);
        RemoveLeftoverLink(support + L"sub");
        RemoveLeftoverLink(support + L"link");
    }

    void ExpectUserFilesUntouched() const {
        for (int n = 0; n < kFiles; ++n) EXPECT_EQ(ReadBytes(user + L"\\" + FileName(n)), "mine") << n;
    }

    TempDir root;
    std::wstring support = CreateSupportFolder(root.Path() + L"\\");
    std::wstring user = root / L"user";
};

}  // namespace

// Another account that may create in the folder being removed moves "sub"
// away and puts a link to the user's folder in its place: before the
// removal opens "sub", or once it is inside. Neither deletes through the
// link, on the support folder's road or on the gate's, whose folder passed
// its check before the walk began.
TEST(SupportFolderRemoval, DeletesNothingThroughALinkPlantedMidRemoval) {
    const struct {
        const char* Road;
        void (*Remove)(const std::wstring& folder);
        bool FolderGoes;
    } roads[] = {{"the support folder", [](const std::wstring& folder) { RemoveSupportFolder(folder); }, true},
                 {"a trusted folder's deletion", [](const std::wstring& folder) { DeleteTrustedTree(folder); }, true},
                 {"a trusted folder emptied", [](const std::wstring& folder) { EmptyTrustedFolder(folder); }, false}};
    const struct {
        const char* Moment;
        bool Inside;
    } moments[] = {{"before sub is opened", false}, {"after sub's first file", true}};
    for (const auto& road : roads) {
        for (const auto& moment : moments) {
            SCOPED_TRACE(std::string(road.Road) + ", " + moment.Moment);
            TRemovalScene scene;
            ASSERT_TRUE(MayDeleteIn(scene.support));
            const std::wstring sub = scene.support + L"sub";
            const std::wstring trigger = moment.Inside ? sub + L"\\" + FileName(0) : sub;
            bool tried = false, planted = false;
            SetHeldFolderEntryHook([&](const std::wstring& path) {
                if (tried || !SameText(WithoutExtendedPrefix(path), trigger)) return;
                tried = true;
                if (MoveFileW(sub.c_str(), (scene.root / L"moved").c_str()))
                    planted = MakeFolderLink(ExcludeTrailingBackslash(scene.support), L"sub", scene.user);
            });
            road.Remove(scene.support);
            EXPECT_TRUE(tried);
            // Only before "sub" is held can it be moved; once held, it stays.
            EXPECT_EQ(planted, !moment.Inside);
            scene.ExpectUserFilesUntouched();
            if (!planted) {
                EXPECT_EQ(IsExistingFolder(scene.support), !road.FolderGoes);
            }
        }
    }
}

// Read-only files and folders go; a link stays a link, its target whole; a
// read-only file with another name outside keeps its attributes, which are
// the other name's too.
TEST(SupportFolderRemoval, RemovesTheTreeButNothingBeyondIt) {
    TRemovalScene scene;
    const std::wstring& support = scene.support;
    CreateDirectoryW((support + L"sub\\deep").c_str(), nullptr);
    WriteFileWithAttributes(support + L"sub\\deep\\system.txt", "s", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    WriteFileWithAttributes(support + L"readonly.txt", "r", FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((support + L"sub\\deep").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(MakeFolderLink(ExcludeTrailingBackslash(support), L"link", scene.user));
    RemoveSupportFolder(support);
    scene.ExpectUserFilesUntouched();
    if (IsExistingFolder(support)) {
        // Wine cannot remove a link: the link alone may be left.
        EXPECT_TRUE(RunningUnderWine());
        EXPECT_TRUE(kf::test::IsLink(support + L"link"));
        EXPECT_FALSE(IsExistingFolder(support + L"sub"));
        EXPECT_FALSE(kf::test::FileExists(support + L"readonly.txt"));
    }

    TRemovalScene linked;
    const std::wstring theirs = linked.user + L"\\" + FileName(0), name = linked.support + L"theirs.txt";
    SetFileAttributesW(theirs.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    const DWORD attributes = GetFileAttributesW(theirs.c_str());
    ASSERT_TRUE(CreateHardLinkW(name.c_str(), theirs.c_str(), nullptr));
    RemoveSupportFolder(linked.support);
    EXPECT_EQ(GetFileAttributesW(theirs.c_str()), attributes);
    EXPECT_EQ(ReadBytes(theirs), "mine");
    EXPECT_FALSE(IsExistingFolder(linked.support + L"sub"));
}

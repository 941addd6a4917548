#include <gtest/gtest.h>

#include "engine/platform/OsVersion.h"
#include "engine/platform/SystemInfo.h"
#include "services/admin/NetworkShare.h"
#include "tests/engine/security/RecordingNetApi.h"

namespace kf::test {
namespace {

TEST(ShareNames, RefusedCharactersAreReplacedAndUncTextsOnlyInTheirSharePart) {
    const struct {
        const wchar_t* Name;
        const wchar_t* Normal;
    } cases[] = {
        {L"Data:Files?", L"Data\u00b7Files\u00bf"},
        {L"a\"b*c+d,e;f/g|h<i=j>k[l]", L"a'b\u00d7c&d\u00b7e\u00b7f\u00a6g\u00a6h{i~j}k(l)"},
        {L"\\\\srv\\sh*are\\sub\\", L"\\\\srv\\sh\u00d7are\\sub"},
        {L"a\\b", L"a\\b"},
        {L"Plain", L"Plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseShareName(c.Name), c.Normal) << c.Name;
}

class NetworkShareTest : public testing::Test {
protected:
    TRecordingNetApi net_;
    void Know(const wchar_t* name, const wchar_t* path, DWORD type = STYPE_DISKTREE) {
        net_.Shares[name] = {const_cast<LPWSTR>(name), type, const_cast<LPWSTR>(L"remark"), 0xFF, DWORD(-1), 0,
                             const_cast<LPWSTR>(path), const_cast<LPWSTR>(L"")};
    }
};

// A new share is asked for by its network name on this computer, once
// more when the first ask finds nothing.
TEST_F(NetworkShareTest, DiskPathsAreSharedAsTheSystemKeepsThemAndTheShareIsProbed) {
    const std::wstring probe = L"GetFileAttributes \\\\" + GetLocalComputerName() + L"\\Kf\u00b7Share";
    const struct {
        const wchar_t* Path;
        const wchar_t* Shared;
        DWORD FirstProbe;
    } cases[] = {{L"c:", L"C:\\", 0},
                 {L"d:\\data\\", L"D:\\DATA", INVALID_FILE_ATTRIBUTES},
                 {L"C:\\", L"C:\\", FILE_ATTRIBUTE_DIRECTORY},
                 {L"\\\\srv\\x\\", L"\\\\SRV\\X", 0}};
    for (const auto& c : cases) {
        net_.Calls.clear();
        net_.Answers[L"GetFileAttributes"] = c.FirstProbe;
        IShare share = CreateNetworkShare(c.Path, L"Kf:Share", L"note", 0xFF, L"", std::nullopt, true, false, -1, L"");
        EXPECT_TRUE(share->GetValid()) << c.Path;
        EXPECT_EQ(share->GetNetName(), L"Kf\u00b7Share");
        std::vector<std::wstring> expected{std::wstring(L"NetShareAdd (null) 2 Kf\u00b7Share type=0 path=") + c.Shared +
                                           L" remark=note access=255 max=-1", probe};
        if (c.FirstProbe == INVALID_FILE_ATTRIBUTES) expected.push_back(probe);
        EXPECT_EQ(net_.Calls, expected) << c.Path;
    }
    net_.Calls.clear();
    net_.Answers[L"NetShareAdd"] = ERROR_ACCESS_DENIED;
    EXPECT_FALSE(CreateNetworkShare(L"c:", L"Kf", L"", 0xFF, L"", std::nullopt, true, false, -1, L"")->GetValid());
    EXPECT_EQ(net_.Calls.size(), 1u) << "a share not made is not probed";
}

TEST_F(NetworkShareTest, APrinterIsSharedThroughTheSpoolerThenItsRecordIsWritten) {
    Know(L"KfPrinter", L"Kf Printer", STYPE_PRINTQ);
    IShare share = CreateNetworkShare(L"Kf Printer", L"KfPrinter", L"lobby", 0xFF, L"", std::nullopt, true, false, 5, L"");
    EXPECT_TRUE(share->GetSucceeded());
    EXPECT_EQ(net_.Calls.front(), L"SetPrinterShare Kf Printer KfPrinter");
    ASSERT_GE(net_.Calls.size(), 2u);
    EXPECT_EQ(net_.Calls[net_.Calls.size() - 2], L"NetShareSetInfo (null) KfPrinter 2 remark=lobby");
    EXPECT_EQ(net_.Calls.back(), L"GetFileAttributes \\\\" + GetLocalComputerName() + L"\\KfPrinter");
    EXPECT_TRUE(share->Delete());
    EXPECT_EQ(net_.Calls.back(), L"SetPrinterShare Kf Printer ");
}

TEST_F(NetworkShareTest, ARenameThatCannotBeAddedPutsTheFormerShareBack) {
    Know(L"Old", L"C:\\DATA");
    IShare share = OpenNetworkShare(L"Old", L"");
    ASSERT_TRUE(share->GetValid());
    share->SetNetName(L"OLD");  // only the letter case: no change
    EXPECT_FALSE(share->IsModified());
    share->SetNetName(L"New");
    net_.Answers[L"NetShareAdd New"] = ERROR_ACCESS_DENIED;
    net_.Calls.clear();
    EXPECT_FALSE(share->Flush());
    EXPECT_EQ(share->GetErrorCode(), DWORD(ERROR_ACCESS_DENIED));
    std::vector<std::wstring> adds;
    for (const auto& call : net_.Calls)
        if (call.rfind(L"NetShareAdd", 0) == 0 || call.rfind(L"NetShareDel", 0) == 0) adds.push_back(call);
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_EQ(adds[0], L"NetShareDel (null) Old");
    EXPECT_EQ(adds[1].substr(0, 27), L"NetShareAdd (null) 2 New ty");
    EXPECT_EQ(adds[2].substr(0, 27), L"NetShareAdd (null) 2 Old ty");
    EXPECT_EQ(share->GetNetName(), L"Old");
    EXPECT_EQ(net_.Calls.back(), L"GetFileAttributes \\\\" + GetLocalComputerName() + L"\\Old") << "the share put back";
}

TEST_F(NetworkShareTest, AShareThatIsNotThereIsInvalidWithTheLookupsError) {
    IShare missing = OpenNetworkShare(L"KfMissing", L"");
    EXPECT_FALSE(missing->GetValid());
    EXPECT_EQ(missing->GetErrorCode(), DWORD(NERR_NetNameNotFound));
    EXPECT_FALSE(missing->Delete());
    EXPECT_EQ(missing->GetMaxUses(), -1);
    EXPECT_EQ(missing->GetErrorCode(), kErrorInvalidObject);
}

TEST(NetworkShareOnWine, TheSystemsRefusalIsRecorded) {
    IShare share = CreateNetworkShare(L"C:\\windows", L"KfRefused", L"", 0xFF, L"", std::nullopt, true, false, -1, L"");
    if (share->GetValid()) {  // a system with a share server
        EXPECT_TRUE(share->Delete());
        return;
    }
    EXPECT_NE(share->GetErrorCode(), 0u);
    EXPECT_FALSE(share->GetErrorText().empty());
}

TEST(NetworkShareOnWindows9x, EveryOperationRecords120) {
    TOS windows98;
    windows98.Win9x = true;
    OverrideOsVersionRecord(&windows98);
    IShare share = CreateNetworkShare(L"C:\\", L"Kf", L"", 0xFF, L"", std::nullopt, true, false, -1, L"");
    IShare opened = OpenNetworkShare(L"Kf", L"");
    OverrideOsVersionRecord(nullptr);
    EXPECT_EQ(share->GetErrorCode(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_EQ(opened->GetErrorCode(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

}  // namespace
}  // namespace kf::test

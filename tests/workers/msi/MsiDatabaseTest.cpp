// Edits of a real package (built by wixl): the recorded properties, their
// quoting and hiding, a new instance's identity, the platform and the word
// count, read back through Windows Installer's own database calls.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "tests/engine/TestFiles.h"
#include "tests/workers/msi/ProgIdTables.h"
#include "workers/MsiDatabase.h"
#include "workers/MsiHandle.h"
#include "workers/MsiSecrets.h"

#include <msiquery.h>
#include <wtypes.h>

#include <gtest/gtest.h>

namespace kf::test {
namespace {

class MsiDatabase : public ::testing::Test {
protected:
    MsiDatabase() {
        CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\package.msi").c_str(), package.c_str(), FALSE);
        PendingMsiStringPairs().reset();
        MsiInstance() = {};
    }
    ~MsiDatabase() override {
        MsiInstance() = {};
        SecretValues().Clear();
    }

    TPreparedPackage Prepare(const std::vector<std::wstring>& variables = {}, std::wstring_view platform = L"x64") {
        return PreparePackage(package, variables, true, platform);
    }
    std::wstring Property(std::wstring_view name) { return ReadPackageProperty(package, name); }
    std::vector<std::wstring> Column(const wchar_t* query) {
        TMsiHandle database, view, row;
        std::vector<std::wstring> values;
        MsiOpenDatabaseW(package.c_str(), nullptr, database.Receive());
        MsiDatabaseOpenViewW(database.Get(), query, view.Receive());
        MsiViewExecute(view.Get(), 0);
        while (MsiViewFetch(view.Get(), row.Receive()) == ERROR_SUCCESS) values.push_back(RecordText(row.Get(), 1));
        return values;
    }
    std::wstring Summary(UINT property, INT* number = nullptr) {
        TMsiHandle summary;
        MsiGetSummaryInformationW(0, package.c_str(), 0, summary.Receive());
        std::wstring text(260, L'\0');
        DWORD size = 260;
        UINT type = 0;
        INT value = 0;
        FILETIME time{};
        MsiSummaryInfoGetPropertyW(summary.Get(), property, &type, &value, &time, text.data(), &size);
        if (number) *number = value;
        text.resize(type == VT_LPSTR ? size : 0);
        return text;
    }

    TempDir dir;
    std::wstring package = dir / L"package.msi";
};

TEST_F(MsiDatabase, RecordedPropertiesAreWrittenAsTheirCustomActionsReadThem) {
    AddMsiStringPair(L"GREETING", L"it's \"quoted\"");
    AddMsiStringPair(L"P0000ABCD_1", L"line one\r\nline two");
    AddMsiStringPair(L"SQLISH", L"x'); DROP TABLE `Property`; --");
    Prepare();
    EXPECT_EQ(Property(L"GREETING"), L"it$QUOTE$s \"quoted\"");
    EXPECT_EQ(Property(L"P0000ABCD_1"), L"line one\r\nline two");
    EXPECT_EQ(Property(L"SQLISH"), L"x$QUOTE$); DROP TABLE `Property`; --");
    EXPECT_EQ(Property(L"Manufacturer"), L"Kestrelforge");
    EXPECT_FALSE(PendingMsiStringPairs().has_value());

    // A name is a parameter too: it makes one row, whatever it holds.
    AddMsiStringPair(L"A' OR '1'='1", L"v");
    Prepare();
    EXPECT_EQ(Property(L"A' OR '1'='1"), L"v");
    EXPECT_EQ(Property(L"GREETING"), L"it$QUOTE$s \"quoted\"");
}

// A pair that holds a secret joins the hidden list and stays out of the
// package, which outlives the run as the product's source: the session
// gets it on its command line. A value the command line gave is a secret
// there as in the trace, whoever passed it in clear to this run; a full
// path, a flag or a short value given there is none and stays.
TEST_F(MsiDatabase, SecretPairsAreHiddenAndKeptOutOfThePackage) {
    for (const wchar_t* value : {L"Production", L"C:\\Apps\\Kite", L"TRUE", L"de"})
        SecretValues().AddCommandLineValue(value);
    AddMsiStringPair(L"DBPASSWORD", L"s3cret");
    AddMsiStringPair(L"P00000001_2", L"Pwd=s3cret's\r\nServer=db");
    AddMsiStringPair(L"DBSECRET", L"by the package's list");
    AddMsiStringPair(L"P00000002_1", L"SOFTWARE\\Production");
    AddMsiStringPair(L"P00000003_1", L"C:\\Apps\\Kite");
    AddMsiStringPair(L"P00000003_2", L"TRUE");
    AddMsiStringPair(L"PLAIN", L"de");
    const TPreparedPackage prepared = Prepare({L"DBPASSWORD", L"s3cret"});
    EXPECT_EQ(Property(L"MsiHiddenProperties"), L"DBSECRET;DBPASSWORD;P00000001_2;P00000002_1");
    EXPECT_TRUE(prepared.Secrets.IsSecretName(L"DBSECRET")) << "the package's own hidden list";
    EXPECT_TRUE(prepared.Secrets.IsSecret(L"ANY", L"Pwd=s3cret"));
    for (const wchar_t* name : {L"DBPASSWORD", L"P00000001_2", L"DBSECRET", L"P00000002_1"})
        EXPECT_EQ(Property(name), L"") << name;
    EXPECT_EQ(Property(L"P00000003_1"), L"C:\\Apps\\Kite");
    EXPECT_EQ(Property(L"P00000003_2"), L"TRUE");
    EXPECT_EQ(Property(L"PLAIN"), L"de");
    EXPECT_EQ(SecretValues().Masked(L"by the package$QUOTE$s list"), L"********")
        << "the trace masks it as the command line has it";
    EXPECT_EQ(SecretValues().Masked(L"Server=db"), L"Server=db") << "the line beside a known secret is no secret";
    const std::pair<std::wstring, std::wstring> expected[] = {{L"DBPASSWORD", L"s3cret"},
                                                               {L"P00000001_2", L"Pwd=s3cret$QUOTE$s\r\nServer=db"},
                                                               {L"DBSECRET", L"by the package$QUOTE$s list"},
                                                               {L"P00000002_1", L"SOFTWARE\\Production"}};
    ASSERT_EQ(prepared.HiddenPairs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(prepared.HiddenPairs[i].Name, expected[i].first);
        EXPECT_EQ(prepared.HiddenPairs[i].Value, expected[i].second);
    }
}

// A removal runs the package its install edited, with the product cache's
// record of the install's lines but not the install's command line: each
// recorded pair the install kept out of the package (its name is hidden
// there) reaches the removal's session the same way, hidden and masked in
// the trace, unless the record masked its value or this run recorded the
// name anew. A pair the package holds, and one of the package's own hidden
// names that no line recorded, stay as they are.
TEST_F(MsiDatabase, ARemovalHandsItsSessionThePairsItsInstallKeptOut) {
    SecretValues().AddCommandLineValue(L"AcmeCorp");
    AddMsiStringPair(L"P00000001_1", L"SOFTWARE\\AcmeCorp");
    AddMsiStringPair(L"P00000001_2", L"PWD=s3cret");
    AddMsiStringPair(L"P00000002_1", L"AcmeCorp");
    AddMsiStringPair(L"P00000003_1", L"C:\\Apps");
    Prepare({L"DBPASSWORD", L"s3cret"});
    SecretValues().Clear();

    AddMsiStringPair(L"P00000002_1", L"Recorded anew");
    PendKeptBackPairs(package, {L"P00000001_1", L"SOFTWARE\\AcmeCorp", L"P00000001_2", L"PWD=********",
                                L"P00000002_1", L"AcmeCorp", L"P00000003_1", L"C:\\Apps", L"DBSECRET", L""});
    const TPreparedPackage prepared = Prepare();
    const std::pair<std::wstring, std::wstring> expected[] = {{L"P00000002_1", L"Recorded anew"},
                                                               {L"P00000001_1", L"SOFTWARE\\AcmeCorp"}};
    ASSERT_EQ(prepared.HiddenPairs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(prepared.HiddenPairs[i].Name, expected[i].first);
        EXPECT_EQ(prepared.HiddenPairs[i].Value, expected[i].second);
    }
    EXPECT_EQ(Property(L"P00000001_1"), L"");
    EXPECT_EQ(Property(L"P00000003_1"), L"C:\\Apps");
    EXPECT_EQ(SecretValues().Masked(L"SOFTWARE\\AcmeCorp"), L"********");
}

// A package that cannot be written (held by another program, or on
// read-only media) runs as it is, and its hidden properties still keep
// their values out of the trace.
TEST_F(MsiDatabase, APackageThatCannotBeWrittenStillTellsItsHiddenProperties) {
    HANDLE held = CreateFileW(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    AddMsiStringPair(L"PLAIN", L"open");
    AddMsiStringPair(L"DBPASSWORD", L"s3cret");
    const TPreparedPackage prepared = Prepare();
    CloseHandle(held);
    EXPECT_TRUE(prepared.Secrets.IsSecretName(L"DBSECRET"));
    EXPECT_EQ(Property(L"PLAIN"), L"");
    EXPECT_TRUE(prepared.HiddenPairs.empty()) << "it runs without the recorded pairs, secret or not";
    EXPECT_FALSE(PendingMsiStringPairs().has_value());
    EXPECT_EQ(Summary(7), L"Intel;1033");
}

// Edits made but not committed would leave the run without its recorded
// values: the failure is the run's, with the system's reason.
UINT WINAPI FailingCommit(MSIHANDLE) { return ERROR_DISK_FULL; }

TEST_F(MsiDatabase, ACommitThatFailsIsReported) {
    AddMsiStringPair(L"PLAIN", L"lost");
    SetMsiCommitCall(FailingCommit);
    try {
        Prepare();
        ADD_FAILURE() << "no error";
    } catch (const EEngineError& error) {
        EXPECT_NE(error.Message().find(L"The package " + package + L" cannot be prepared: "), std::wstring::npos)
            << error.Message();
    }
    SetMsiCommitCall(nullptr);
    EXPECT_EQ(Property(L"PLAIN"), L"");
}

TEST_F(MsiDatabase, ANewInstanceGetsNewIdentifiersOnce) {
    const auto before = Column(L"SELECT `ComponentId` FROM `Component`");
    const std::wstring packageCode = Summary(9);
    MsiInstance().NewInstance = true;
    Prepare();  // no pairs: the identifiers alone change
    const auto renewed = Column(L"SELECT `ComponentId` FROM `Component`");
    ASSERT_EQ(renewed.size(), 1u);
    EXPECT_NE(renewed, before);
    EXPECT_EQ(renewed[0].size(), 38u);
    EXPECT_EQ(Summary(9), packageCode);
    EXPECT_EQ(Property(L"ProductCode"), L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E11}");

    Engine().Script.ProductCode = L"{11111111-2222-3333-4444-555555555555}";
    Engine().Script.RevisionCode = L"{66666666-7777-8888-9999-000000000000}";
    AddMsiStringPair(L"GREETING", L"again");
    Prepare();
    EXPECT_EQ(Column(L"SELECT `ComponentId` FROM `Component`"), renewed);
    EXPECT_EQ(Summary(9), Engine().Script.RevisionCode);
    EXPECT_EQ(Property(L"ProductCode"), Engine().Script.ProductCode);
    EXPECT_EQ(MsiInstance().TransformedPackage, package);
}

TEST_F(MsiDatabase, PlatformAndWordCount) {
    Prepare({}, L"x64");
    EXPECT_EQ(Summary(7), L"x64;1033");
    EXPECT_EQ(Column(L"SELECT `Attributes` FROM `Component`"), std::vector<std::wstring>{L"256"});
    INT count = 0;
    Summary(15, &count);
    EXPECT_EQ(count, 8 | 2) << "still compressed";

    Prepare({}, L"Win32");
    EXPECT_EQ(Summary(7), L"Intel;1033");
    EXPECT_EQ(Column(L"SELECT `Attributes` FROM `Component`"), std::vector<std::wstring>{L"0"});
}

// A package run again with the same values (a removal after its install)
// is not written: its tables and summary are not rewritten.
TEST_F(MsiDatabase, EditsThatChangeNothingLeaveThePackageUntouched) {
    auto edit = [&] {
        AddMsiStringPair(L"INSTALLDIR", L"C:\\Product\\");
        AddMsiStringPair(L"DBPASSWORD", L"s3cret");
        Prepare({L"DBPASSWORD", L"s3cret"});
    };
    // The package's write time is set back to a known past; an edit that
    // writes moves it on, whatever the clock's resolution.
    const FILETIME past{0x10000000, 0x01D00000};
    auto setPast = [&] {
        HANDLE file = CreateFileW(package.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetFileTime(file, nullptr, nullptr, &past);
        CloseHandle(file);
    };
    auto writtenSincePast = [&] {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW(package.c_str(), GetFileExInfoStandard, &data);
        return CompareFileTime(&data.ftLastWriteTime, &past) != 0;
    };
    setPast();
    edit();
    ASSERT_TRUE(writtenSincePast());
    setPast();
    edit();
    EXPECT_FALSE(writtenSincePast());
    EXPECT_EQ(Property(L"INSTALLDIR"), L"C:\\Product\\");
    EXPECT_EQ(Property(L"MsiHiddenProperties"), L"DBSECRET;DBPASSWORD") << "listed once";
    EXPECT_EQ(Summary(7), L"x64;1033");

    AddMsiStringPair(L"INSTALLDIR", L"D:\\Other\\");
    Prepare();
    EXPECT_EQ(Property(L"INSTALLDIR"), L"D:\\Other\\");
}

TEST_F(MsiDatabase, AdvertisedRowsTakeTheScriptsNamesAndDescriptions) {
    UpdateShortcutTable(package, {{L"KiteMenu", L"Kite's Readme", L"Read me first"}, {L"Nowhere", L"x", L"y"}});
    EXPECT_EQ(Column(L"SELECT `Name` FROM `Shortcut`"), std::vector<std::wstring>{L"Kite's Readme"});
    EXPECT_EQ(Column(L"SELECT `Description` FROM `Shortcut`"), std::vector<std::wstring>{L"Read me first"});

    // A ProgId's key changes by taking the row out and back in; what points
    // at it follows.
    AddProgIdTables(package);
    UpdateProgIdTable(package, {{L"Kite.Placeholder", L"Kite.Document", L"Kite document"}});
    EXPECT_EQ(Column(L"SELECT `Description` FROM `ProgId` WHERE `ProgId`='Kite.Document'"),
              std::vector<std::wstring>{L"Kite document"});
    EXPECT_TRUE(Column(L"SELECT `ProgId` FROM `ProgId` WHERE `ProgId`='Kite.Placeholder'").empty());
    EXPECT_EQ(Column(L"SELECT `ProgId_` FROM `Extension`"), std::vector<std::wstring>{L"Kite.Document"});
    EXPECT_EQ(Column(L"SELECT `ProgId_Parent` FROM `ProgId` WHERE `ProgId`='Kite.Child'"),
              std::vector<std::wstring>{L"Kite.Document"});
}

TEST(MsiPlatform, TemplatePartsAndComponentBits) {
    struct TCase {
        const wchar_t *Current, *Platform;
        bool Arm64;
        const wchar_t* Part;
        bool Matched;
    } cases[] = {
        {L"Intel", L"Win32", false, L"Intel", true},  {L"Intel", L"x64", false, L"x64", false},
        {L"x64", L"x64", false, L"x64", true},        {L"Intel", L"x64", true, L"Arm64", false},
        {L"x64", L"x64", true, L"Arm64", true},       {L"Intel", L"ia64", false, L"Intel64", false},
    };
    for (const TCase& c : cases) {
        bool matched = false;
        EXPECT_EQ(PlatformPartFor(c.Current, c.Platform, c.Arm64, matched), c.Part) << c.Current << c.Platform;
        EXPECT_EQ(matched, c.Matched) << c.Current << c.Platform;
    }
    EXPECT_EQ(ComponentAttributesFor(0x4, L"x64"), 0x104);
    EXPECT_EQ(ComponentAttributesFor(0x204, L"x64"), 0x4);
    EXPECT_EQ(ComponentAttributesFor(0x104, L"Win32"), 0x4);
}

}  // namespace
}  // namespace kf::test

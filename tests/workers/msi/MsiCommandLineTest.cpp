// The command line of a Windows Installer run, case by case.
#include "workers/MsiCommandLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace kf::test {
namespace {

TMsiCommandInputs FreshInstall() {
    TMsiCommandInputs in;
    in.AllUsers = true;
    in.InstallLocation = L"C:\\Program Files\\App";
    in.DataDir = L"C:\\SETUP\\DATA\\";
    in.MediaPath = L"\\SETUP\\";
    in.SourceListText = L"C:\\SETUP\\DATA\\;C:\\SETUP\\";
    return in;
}

constexpr wchar_t kArp[] =
    L"ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 ARPINSTALLLOCATION=\"C:\\Program Files\\App\" ";
constexpr wchar_t kSources[] =
    L"SRCDIR=C:\\SETUP\\DATA\\ SOURCELIST=C:\\SETUP\\DATA\\;C:\\SETUP\\ MEDIAPACKAGEPATH=\\SETUP\\ REBOOT=R ";

struct TCase {
    const char* Name;
    std::function<void(TMsiCommandInputs&)> Change;
    std::wstring Expected;
};

TEST(MsiCommandLine, EachKindOfRun) {
    const std::wstring arp = kArp, sources = kSources;
    const TCase cases[] = {
        {"fresh install", [](TMsiCommandInputs&) {}, L"ADDLOCAL=ALL ALLUSERS=1 " + arp + sources},
        {"per user, no rollback, no restart manager",
         [](TMsiCommandInputs& in) {
             in.AllUsers = false;
             in.DisableRollback = in.DisableRestartManager = true;
         },
         L"ADDLOCAL=ALL ALLUSERS=\"\" DISABLEROLLBACK=1 MSIRESTARTMANAGERCONTROL=Disable " + arp + sources},
        {"advertise", [](TMsiCommandInputs& in) { in.Advertise = true; }, L"ADVERTISE=ALL ALLUSERS=1 " + arp + sources},
        {"maintenance re-installs", [](TMsiCommandInputs& in) { in.Installed = true; },
         L"REINSTALL=ALL REINSTALLMODE=vomus ALLUSERS=1 " + arp + sources},
        {"an advertised product is completed",
         [](TMsiCommandInputs& in) { in.Installed = in.AdvertiseMarker = true; },
         L"ADDLOCAL=ALL ADVERTISE=\"\" ALLUSERS=1 " + arp + sources},
        {"removal", [](TMsiCommandInputs& in) { in.Install = false; },
         L"REMOVE=ALL ALLUSERS=1 ALLUSERS=1 REMOVE=ALL " + sources},
        {"an install's hidden pairs, last",
         [](TMsiCommandInputs& in) { in.HiddenPairs = {{L"P0000000B_3", L"PWD=x"}}; },
         L"ADDLOCAL=ALL ALLUSERS=1 " + arp + sources + L"P0000000B_3=\"PWD=x\" "},
        {"a removal's hidden pairs",
         [](TMsiCommandInputs& in) {
             in.Install = false;
             in.HiddenPairs = {{L"DBPASSWORD", L"a"}, {L"P00000001_1", L""}};
         },
         L"REMOVE=ALL ALLUSERS=1 ALLUSERS=1 REMOVE=ALL " + sources + L"DBPASSWORD=\"a\" P00000001_1=\"\" "},
        {"the run's folder, quoted, after the sources of an install",
         [](TMsiCommandInputs& in) {
             in.RunFolder = L"C:\\Temp\\zov1\\";
             in.HiddenPairs = {{L"P0000000B_3", L"PWD=x"}};
         },
         L"ADDLOCAL=ALL ALLUSERS=1 " + arp + sources + L"MSINTEMP=\"C:\\Temp\\zov1\\\" P0000000B_3=\"PWD=x\" "},
        {"and of a removal",
         [](TMsiCommandInputs& in) {
             in.Install = false;
             in.RunFolder = L"C:\\Temp\\zov 2\\";
         },
         L"REMOVE=ALL ALLUSERS=1 ALLUSERS=1 REMOVE=ALL " + sources + L"MSINTEMP=\"C:\\Temp\\zov 2\\\" "},
        {"data folder with a space",
         [](TMsiCommandInputs& in) {
             in.QuoteData = true;
             in.DataDir = L"C:\\My Setup\\Data\\";
             in.MediaPath = L"\\My Setup\\";
             in.SourceListText = L"\"C:\\My Setup\\Data\\;C:\\SETUP\\\"";
         },
         L"ADDLOCAL=ALL ALLUSERS=1 " + arp +
             L"SRCDIR=\"C:\\My Setup\\Data\\\" SOURCELIST=\"C:\\My Setup\\Data\\;C:\\SETUP\\\" "
             L"MEDIAPACKAGEPATH=\"\\My Setup\\\" REBOOT=R "},
        {"patch", [](TMsiCommandInputs& in) {
             in.PatchMode = true;
             in.MediaDir = L"C:\\PATCH\\";
         },
         L"ADDLOCAL=ALL ALLUSERS=1 SRCDIR=C:\\PATCH\\ SRCDIREX=C:\\PATCH\\ "},
        {"patch on Windows XP quotes a folder with a space",
         [](TMsiCommandInputs& in) {
             in.PatchMode = true;
             in.WindowsMajor = 5;
             in.MediaDir = L"C:\\My Patch\\";
         },
         L"ADDLOCAL=ALL ALLUSERS=1 SRCDIR=\"C:\\My Patch\\\" SRCDIREX=\"C:\\My Patch\\\" "},
    };
    for (const TCase& c : cases) {
        TMsiCommandInputs in = FreshInstall();
        c.Change(in);
        EXPECT_EQ(BuildMsiCommandLine(in), c.Expected) << c.Name;
    }
}

// A value can never close its quotes and add properties of its own.
TEST(MsiCommandLine, QuotesInValuesAreDoubled) {
    TMsiCommandInputs in = FreshInstall();
    in.InstallLocation = L"C:\\App\" REMOVE=ALL \"";
    in.DataDir = L"C:\\x\"y\\";
    const std::wstring line = BuildMsiCommandLine(in);
    EXPECT_NE(line.find(L"ARPINSTALLLOCATION=\"C:\\App\"\" REMOVE=ALL \"\"\" "), std::wstring::npos) << line;
    EXPECT_NE(line.find(L"SRCDIR=\"C:\\x\"\"y\\\" "), std::wstring::npos) << line;
    // A hidden pair's value keeps its line breaks inside its quotes.
    in.HiddenPairs = {{L"P00000001_1", L"PWD=a\" REMOVE=ALL \"\r\nDSN=b"}};
    EXPECT_TRUE(BuildMsiCommandLine(in).ends_with(L" P00000001_1=\"PWD=a\"\" REMOVE=ALL \"\"\r\nDSN=b\" "));
    EXPECT_EQ(PropertyValue(L"plain", false), L"plain");
    EXPECT_EQ(PropertyValue(L"", true), L"\"\"");
}

}  // namespace
}  // namespace kf::test

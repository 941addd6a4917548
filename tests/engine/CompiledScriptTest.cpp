#include "engine/core/CompiledScript.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/SetupValuePairs.h"
#include "engine/core/UniqueHandle.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace kf;

namespace {

const std::wstring kRoundTrip = std::wstring(KF_BUILT_FIXTURES) + L"\\roundtrip.kfc";
const std::wstring kRoundTripNoBom = std::wstring(KF_BUILT_FIXTURES) + L"\\roundtrip-nobom.kfc";

std::string FileBytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
}

// The message of the format error the bytes raise; empty when they parse.
std::wstring FormatError(std::string_view bytes, ScriptLists& lists, CompiledScriptValues& values) {
    try {
        ParseCompiledScript(bytes, lists, values);
        return L"";
    } catch (const EScriptFormatError& e) {
        return e.Message();
    }
}

class CompiledScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine() = EngineValues{};
        ReadCompiledScript(kRoundTrip, lists, Engine().Script);
        listSet = {&lists.ParameterStore};
    }
    void TearDown() override { Engine() = EngineValues{}; }

    std::wstring Param(size_t line, int n) { return LookupScriptParameter(listSet, lists.ParameterKeys.At(line), n); }

    ScriptLists lists;
    ListSet listSet;
};

}  // namespace

TEST_F(CompiledScriptTest, SectionsReadBackAsWritten) {
    const CompiledScriptValues& v = Engine().Script;
    ASSERT_EQ(lists.CommandNames.Count(), 9u);
    EXPECT_EQ(lists.CommandNames.At(0), L"Set Variable");
    EXPECT_EQ(lists.CommandNames.At(6), L"Install Files");
    EXPECT_EQ(lists.LineFlags.Lines(), (std::vector<std::wstring>{L"", L"", L"", L"C", L"", L"", L"", L"", L""}));
    EXPECT_EQ(lists.WebMediaBlocks.At(5), L"");
    EXPECT_EQ(lists.WebMediaBlocks.At(6), L"Block1\\");
    EXPECT_EQ(v.ProductCode, L"{0A1B2C3D-0000-4000-8000-000000000001}");
    EXPECT_EQ(v.RevisionCode, L"{0A1B2C3D-0000-4000-8000-000000000002}");
    EXPECT_EQ(v.ProductTitle, L"Round Trip");
    EXPECT_EQ(v.ScriptProductTitle, L"Round Trip");
    EXPECT_EQ(v.PluginCommands.Lines(), std::vector<std::wstring>{L"Frobnicate Widget"});
    EXPECT_EQ(v.Uninstall.Publisher, L"Kestrel Labs");
    EXPECT_EQ(v.Uninstall.Comments, L"Gr\u00fc\u00dfe aus Z\u00fcrich");
    EXPECT_EQ(v.Uninstall.DisplayVersion, L"1.2.3");
    EXPECT_EQ(v.BuildMode, kWebBuild);
    EXPECT_EQ(v.ComponentSizes.Lines(), (std::vector<std::wstring>{L"Main", L"1048576", L"Extras", L"5000000000"}));
    EXPECT_EQ(v.PayloadFiles.Count(), 3u);
    EXPECT_TRUE(v.LanguageDialog);
    EXPECT_EQ(v.DefaultLanguage, L"German");
    EXPECT_EQ(v.NativeProgressTotal, 5000000000LL);
    EXPECT_EQ(v.PayloadHeaders.Lines(), (std::vector<std::wstring>{L"0000000A", L"NEWHEADER",
                                                                     L"Block1\\0000000A\\1\\setup.exe", L""}));
    EXPECT_EQ(v.IncludeRefs.At(0), L"0*0");
    EXPECT_EQ(v.IncludeRefs.At(6), L"INCRESULT*1");
    EXPECT_EQ(GetSourceRefName(v.SourceRefs.At(6), false), L"roundtrip-include");
    EXPECT_EQ(GetSourceRefNumber(v.SourceRefs.At(6)), 1);
    EXPECT_EQ(v.BuildDate, L"20240131");
}

TEST_F(CompiledScriptTest, ParameterLookupAfterRoundTrip) {
    EXPECT_EQ(Param(0, 1), L"GREETING");
    // Constants refer to each other; an undefined one stays as written.
    EXPECT_EQ(ExpandBuildConstants(Param(0, 2)), L"Hello xy and #C#");
    // Whole-line placeholders read back as "$"; other dollar texts stay.
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(Param(1, n), L"$") << n;
    EXPECT_EQ(Param(1, 5), L"$$");
    EXPECT_EQ(Param(1, 6), L"$TARGETDIR$");
    EXPECT_EQ(Param(1, 7), L" padded ");
    // A line without parameters of its own shares those of its key.
    EXPECT_EQ(Param(3, 1), L"welcome");
    EXPECT_EQ(Param(3, 3), L"TRUE");
    // The store holds that key twice: the later values win for both lines.
    EXPECT_EQ(Param(4, 1), L"SECOND");
    EXPECT_EQ(Param(4, 2), L"new");
    // Offset 0 is the key line as stored; keys compare without case.
    EXPECT_EQ(LookupScriptParameter(listSet, L"{0a1b2c3d-0000-4000-8000-00000000000a}", 0),
              L"{0A1B2C3D-0000-4000-8000-00000000000A}");
    EXPECT_EQ(LookupScriptParameter(listSet, L"{no such key}", 1), L"");
    EXPECT_THROW(Param(8, 1000), EEngineError);
    EXPECT_EQ(GetCommandHeader(lists.CommandNames, 6), L"0000000A");
    EXPECT_EQ(DescrambleHexText(LookupPairValue(L"OFFLINE")), L"s3cret p\u00e4ssword");
    EXPECT_EQ(DescrambleHexText(LookupPairValue(L"vryntfx")),
              L"0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0");
}

TEST_F(CompiledScriptTest, ByteOrderMarkIsOptional) {
    ScriptLists plain;
    CompiledScriptValues values;
    ReadCompiledScript(kRoundTripNoBom, plain, values);
    EXPECT_EQ(plain.CommandNames.Lines(), lists.CommandNames.Lines());
    EXPECT_EQ(plain.ParameterStore.Lines(), lists.ParameterStore.Lines());
    EXPECT_EQ(values.BuildDate, Engine().Script.BuildDate);
}

TEST_F(CompiledScriptTest, TrailingDataAfterLastSectionIsNotRead) {
    ScriptLists read;
    CompiledScriptValues values;
    ParseCompiledScript(FileBytes(kRoundTrip) + std::string("\0\0\0signature\r\n$\r\n", 17), read, values);
    EXPECT_EQ(values.BuildDate, L"20240131");
}

// A file of Size bytes with Bytes at its start and a hole after them:
// nothing written there, nothing on the disk.
void WriteWithHole(const std::wstring& path, const std::string& bytes, LONGLONG size) {
    test::WriteBytes(path, bytes);
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER end{};
    end.QuadPart = size;
    ASSERT_TRUE(file && SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
}

size_t PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

// The script appended to a setup is read up to the end of its last section
// and no further: more than 2 GB after it (a signature, padding, anything)
// is neither read nor held. A script that has not ended within 256 MB is
// refused, whatever follows; one that ends short is read whole, for its
// parsing to refuse.
TEST(CompiledScript, AnAppendedScriptIsReadUpToItsEndWhateverFollows) {
    test::TempDir folder;
    const std::string stub = "MZ stub", script = FileBytes(kRoundTrip);
    const std::wstring setup = folder / L"setup.exe", cut = folder / L"cut.exe", shortFile = folder / L"short.exe";
    constexpr LONGLONG kBeyond2GB = 0x80000010LL;
    WriteWithHole(setup, stub + script + std::string("\0\0signature\r\n$\r\n", 17), kBeyond2GB);
    const size_t peak = PeakMemory();
    ASSERT_GT(peak, 0u);
    const std::string read = ReadAppendedScript(setup, stub.size());
    EXPECT_LT(PeakMemory(), peak + (size_t(64) << 20));
    EXPECT_EQ(read, script);
    ScriptLists lists;
    CompiledScriptValues values;
    ParseCompiledScript(read, lists, values);
    EXPECT_EQ(values.BuildDate, L"20240131");

    WriteWithHole(cut, stub + script.substr(0, script.size() / 2), kBeyond2GB);
    try {
        ReadAppendedScript(cut, stub.size());
        ADD_FAILURE() << "a script without its end was read";
    } catch (const EEngineError& error) {
        EXPECT_NE(error.Message().find(L"does not end within 256 MB"), std::wstring::npos) << error.Message();
    }
    test::WriteBytes(shortFile, stub + script.substr(0, script.size() / 2));
    EXPECT_EQ(ReadAppendedScript(shortFile, stub.size()), script.substr(0, script.size() / 2));
    EXPECT_THROW(ParseCompiledScript(ReadAppendedScript(shortFile, stub.size()), lists, values), EScriptFormatError);
    EXPECT_EQ(ReadAppendedScript(shortFile, 1 << 20), "");
    EXPECT_THROW(ReadAppendedScript(folder / L"missing.exe", stub.size()), EEngineError);
}

// Every cut before the last line must end in a clear error, never a crash
// or a wait for more lines, and must leave the caller's lists alone.
TEST_F(CompiledScriptTest, TruncatedScriptRaisesAndKeepsLists) {
    const std::string bytes = FileBytes(kRoundTrip);
    const size_t lastLine = bytes.rfind("\r\n", bytes.size() - 3) + 2;
    for (size_t cut = 0; cut < lastLine; ++cut)
        EXPECT_EQ(FormatError(std::string_view(bytes).substr(0, cut), lists, Engine().Script)
                      .rfind(L"The compiled script is truncated: it ends in section ", 0),
                  0u)
            << "cut at " << cut;
    EXPECT_EQ(lists.CommandNames.Count(), 9u);
    EXPECT_EQ(Engine().Script.ProductTitle, L"Round Trip");
    EXPECT_EQ(FormatError("", lists, Engine().Script),
              L"The compiled script is truncated: it ends in section 1 (command names).");
}

TEST_F(CompiledScriptTest, MalformedScriptNamesTheSection) {
    struct Case {
        const char* from;
        const char* to;
        const wchar_t* message;  // part of the error; null: still valid
    } cases[] = {
        {"$\r\n2\r\nMain", "$\r\ntwo\r\nMain",
         L"The compiled script is malformed: \"two\" is no valid number in section 8 (build mode)."},
        {"$\r\n2\r\nMain", "$\r\n4294967296\r\nMain", L"section 8 (build mode)"},
        {"\r\n1252\r\n", "\r\n\r\n", L"section 12 (code page)"},
        {"$\r\n5000000000\r\n0000000A", "$\r\n99999999999999999999\r\n0000000A",
         L"section 13 (native progress total)"},
        {"roundtrip.kfs*74\r\n", "",
         L"The compiled script is malformed: 8 entries for 9 script lines in section 12 (source references)."},
        {"Label\r\n$\r\n", "Label\r\nExtra\r\n$\r\n", L"entries for 10 script lines in section 2"},
        {"FLAG\r\ntrue\r\n", "FLAG\r\n", L"an incomplete group of 2 lines in section 11 (build constants)"},
        {"\r\n1252\r\n", "\r\n1252 ANSI\r\n", nullptr},
    };
    const std::string bytes = FileBytes(kRoundTrip);
    for (const Case& c : cases) {
        ScriptLists read;
        CompiledScriptValues values;
        std::wstring message = FormatError(Replaced(bytes, c.from, c.to), read, values);
        if (!c.message)
            EXPECT_EQ(message, L"") << c.to;
        else
            EXPECT_NE(message.find(c.message), std::wstring::npos) << c.to << ": " << message;
    }
}

TEST(CompiledScript, MissingFileRaises) {
    ScriptLists lists;
    CompiledScriptValues values;
    EXPECT_THROW(ReadCompiledScript(std::wstring(KF_BUILT_FIXTURES) + L"\\missing.kfc", lists, values), EEngineError);
}

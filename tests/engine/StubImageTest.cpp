#include "engine/startup/StubImage.h"

#include "TestFiles.h"

#include "engine/core/EngineError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace kf;
namespace fs = std::filesystem;

namespace {

// A module handle of a file mapped as data: its headers, nothing run.
class TDataModule {
public:
    explicit TDataModule(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~TDataModule() {
        if (module_) FreeLibrary(module_);
    }
    HMODULE Get() const { return module_; }

private:
    HMODULE module_;
};

std::wstring StubPath(const wchar_t* preset) {
    return std::wstring(KF_BUILD_ROOT) + L"\\" + preset + L"\\stub\\zovstub.exe";
}

// The images a setup package carries: the stub, which the compiled script
// follows, and the archive library, which the language file follows.
std::vector<std::wstring> SetupImages(const wchar_t* preset) {
    return {StubPath(preset), std::wstring(KF_BUILD_ROOT) + L"\\" + preset + L"\\archive\\zov.lib"};
}

// The file offsets of the sections that have data in the file.
std::vector<uint32_t> SectionFileOffsets(const std::string& image) {
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image.data(), sizeof dos);
    IMAGE_FILE_HEADER header;
    std::memcpy(&header, image.data() + dos.e_lfanew + sizeof(DWORD), sizeof header);
    size_t at = dos.e_lfanew + sizeof(DWORD) + sizeof header + header.SizeOfOptionalHeader;
    std::vector<uint32_t> offsets;
    for (WORD i = 0; i < header.NumberOfSections; ++i, at += sizeof(IMAGE_SECTION_HEADER)) {
        IMAGE_SECTION_HEADER section;
        std::memcpy(&section, image.data() + at, sizeof section);
        if (section.SizeOfRawData != 0) offsets.push_back(section.PointerToRawData);
    }
    return offsets;
}

}  // namespace

TEST(StubImage, StubSizeIsTheFileSizeOfTheStrippedStubInBothBuilds) {
    for (const wchar_t* preset : {L"win64", L"win32"}) {
        for (const std::wstring& image : SetupImages(preset)) {
            if (!fs::exists(image)) {
                ADD_FAILURE() << "not built: " << fs::path(image).string();
                continue;
            }
            TDataModule module(image);
            ASSERT_TRUE(module.Get()) << fs::path(image).string();
            EXPECT_EQ(GetStubSize(module.Get()), fs::file_size(image)) << fs::path(image).string();
        }
    }
}

// Wine maps the sections of an image whose sections start on page
// boundaries in the file; any other image it reads whole at every start.
TEST(StubImage, SetupImagesKeepTheirSectionsOnPageBoundariesInBothBuilds) {
    for (const wchar_t* preset : {L"win64", L"win32"}) {
        for (const std::wstring& image : SetupImages(preset)) {
            if (!fs::exists(image)) continue;  // the test above reports it
            for (uint32_t offset : SectionFileOffsets(test::ReadBytes(image))) {
                EXPECT_EQ(offset % 0x1000, 0u) << fs::path(image).string() << " has a section at " << offset;
            }
        }
    }
}

TEST(StubImage, CopyFileTailCopiesWhatFollowsTheStub) {
    test::TempDir folder;
    std::wstring stub = StubPath(L"win64");
    TDataModule module(stub);
    std::string stubBytes = test::ReadBytes(stub);
    std::wstring joined = folder / L"setup.exe";
    test::WriteBytes(joined, stubBytes + "compiled\r\nscript");

    EXPECT_TRUE(CopyFileTail(joined, (folder / L"tail"), module.Get(), 0));
    EXPECT_EQ(test::ReadBytes(folder / L"tail"), "compiled\r\nscript");
    EXPECT_TRUE(CopyFileTail(joined, (folder / L"sized"), nullptr, static_cast<uint32_t>(stubBytes.size()) + 10));
    EXPECT_EQ(test::ReadBytes(folder / L"sized"), "script");

    EXPECT_FALSE(CopyFileTail(stub, (folder / L"none"), module.Get(), 0));
    EXPECT_FALSE(fs::exists(folder / L"none"));
    EXPECT_THROW(CopyFileTail((folder / L"missing"), (folder / L"x"), nullptr, 1), EEngineError);
    EXPECT_THROW(CopyFileTail(joined, (folder / L"no\\such\\folder"), module.Get(), 0), EEngineError);
}

// The joined file is written beside the script under a name no file
// holds: a file of the user's there, of whatever name, stays as it was, and
// nothing else is left beside the script.
TEST(StubImage, AttachEngineStubPutsThisExecutableInFront) {
    test::TempDir folder;
    std::wstring script = folder / L"light.dat";
    test::WriteBytes(script, "light mode script");
    test::WriteBytes(script + L".to", "the user's own file");
    ASSERT_TRUE(AttachEngineStub(script));

    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string stub = test::ReadBytes(self).substr(0, GetStubSize(GetModuleHandleW(nullptr)));
    EXPECT_EQ(test::ReadBytes(script), stub + "light mode script");
    EXPECT_EQ(test::ReadBytes(script + L".nox"), "light mode script");
    EXPECT_EQ(test::ReadBytes(script + L".to"), "the user's own file");

    EXPECT_FALSE(AttachEngineStub(folder / L"missing.dat"));
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"light.dat", L"light.dat.nox", L"light.dat.to"}));
}

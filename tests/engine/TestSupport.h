#pragma once
// Helpers shared by the engine tests: a scratch folder per test, small files,
// and the facts about the system the tests run on.
#include <windows.h>

#include <string>
#include <string_view>

namespace kf::test {

// A fresh folder under the temporary folder, deleted with its content at the end.
class TTestFolder {
public:
    TTestFolder();
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;
    ~TTestFolder();
    const std::wstring& Path() const { return path_; }
    // Path + "\" + relative.
    std::wstring operator/(std::wstring_view relative) const;

private:
    std::wstring path_;
};

// Creates (or replaces) a file with the given bytes and attributes.
void WriteTestFile(const std::wstring& path, std::string_view content = "x", DWORD attributes = FILE_ATTRIBUTE_NORMAL);
std::string ReadTestFile(const std::wstring& path);
bool RunningUnderWine();

}  // namespace kf::test

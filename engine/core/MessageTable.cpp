#include "engine/core/MessageTable.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "engine/core/EngineError.h"
#include "engine/core/LanguageTable.h"
#include "engine/core/StartSettings.h"
#include "engine/core/Text.h"
#include "engine/core/UiLanguage.h"
#include "engine/core/UniqueHandle.h"

namespace kf {

namespace {

struct DefaultText {
    int line;
    const wchar_t* text;
};

// Lines 91 to 111 of a block carry no message.
constexpr DefaultText kDefaults[] = {
    {1, L"Please install the common controls update from Microsoft before attempting to install this product."},
    {2, L"Setup resource not found"},
    {3, L"Setup resource decompression failure"},
    {4, L"Setup database not found"},
    {5, L"Runtime error in install: "},
    {6, L"bytes"},
    {7, L"KB"},
    {8, L"MB"},
    {9, L"Attempting to get value of undefined variable "},
    {10, L"Attempting to set value of undefined variable "},
    {11, L"Copying: "},
    {12, L"Unable to copy installation data to local folders"},
    {13, L"Downloading Web Media: "},
    {14, L"Unable to download installation data from the web"},
    {15, L"Extracting Web Media: "},
    {16, L"Unable to extract installation data downloaded from the web"},
    {17, L"Please locate your original setup sources to continue operation"},
    {18, L"Original setup sources required to complete operation, sources not found"},
    {19, L"General setup failure"},
    {20, L"Runtime error in setup script:"},
    {21, L"% complete"},
    {22, L"bytes received"},
    {23, L"Kestrelforge Wizard"},
    {24, L"Kestrelforge is preparing the Kestrelforge Wizard which will install this application. Please wait."},
    {25, L"Retry Download?"},
    {26, L"Downloading of installation data from the web has failed. Would you like to try again?"},
    {27, L" Proxy Information (optional) "},
    {28, L"Proxy &Server:"},
    {29, L"Proxy &Port:"},
    {30, L"If you choose No, setup will exit. However, you will be able to resume your download from where it "
         L"left off when you re-run setup."},
    {31, L"&Yes"},
    {32, L"&No"},
    {33, L"Retry Extraction?"},
    {34, L"Extraction of installation data downloaded from the web has failed. What would you like to do?"},
    {35, L"&Download a fresh copy of the installation data."},
    {36, L"Try to &extract the existing download data again."},
    {37, L"If you choose Cancel, setup will exit. Your existing download data will be preserved."},
    {38, L"&OK"},
    {39, L"&Cancel"},
    {40, L"Are you sure you want to cancel?"},
    {41, L"Proxy &User:"},
    {42, L"Proxy Pass&word:"},
    {43, L"Fatal Error"},
    {44, L"Error"},
    {45, L"Warning"},
    {46, L"Message"},
    {47, L"Files in Use"},
    {48, L"Out of Disk Space"},
    {49, L"Downloading of installation data from the web has failed. Please make sure you are connected to the "
         L"Internet."},
    {50, L"Would you like to:"},
    {51, L"Try to &resume the broken download?"},
    {52, L"Download a &new copy of the data instead?"},
    {53, L"If you choose Cancel, setup will exit. However, you will be able to resume your download from where it "
         L"left off when you re-run setup."},
    {54, L""},
    {55, L"Locating resource"},
    {56, L"Connecting to"},
    {57, L"Redirecting to"},
    {58, L"Beginning data transfer"},
    {59, L"Transferring data"},
    {60, L"Finishing data transfer"},
    {61, L"Beginning component download"},
    {62, L"Installing components"},
    {63, L"Finishing component download"},
    {64, L"Resuming broken download"},
    {65, L"Requesting data"},
    {66, L"CLASSID available"},
    {67, L"Download data recognized"},
    {68, L"Saving download information"},
    {69, L"Beginning synchronous operation"},
    {70, L"Finishing synchronous operation"},
    {71, L"Beginning data upload"},
    {72, L"Uploading data"},
    {73, L"Finishing data upload"},
    {74, L"Protocol CLASSID"},
    {75, L"Encoding"},
    {76, L"Download data recognized and verified"},
    {77, L"Class install location"},
    {78, L"Decoding"},
    {79, L"Loading data handler"},
    {80, L"Content disposition attach"},
    {81, L"Download data filtered"},
    {82, L"CLSID can instantiate"},
    {83, L"COM services unavailable"},
    {84, L"Direct bind"},
    {85, L"Unrecognized download data"},
    {86, L"Detecting proxy information"},
    {87, L"Accept ranges"},
    {88, L"A previously executed setup still has pending operations on the system. Please restart your computer "
         L"before attempting to install this product."},
    {89, L"Select Setup Language"},
    {90, L"Please select the language to use during the installation:"},
    {112, L"Unable to play Flash movie"},
    {113, L"Will be &installed on local hard drive"},
    {114, L"&Entire feature will be installed on local hard drive"},
    {115, L"Entire feature will be &unavailable"},
    {116, L"Setup cancelled"},
    {117, L"Would you like to try again?"},
    {118, L"Unable to create shortcut"},
    {119, L"Old file date: "},
    {120, L"Old file version: "},
    {121, L"New file date: "},
    {122, L"New file version: "},
    {123, L"Overwrite"},
    {124, L"Would you like to overwrite this file?"},
    {125, L"<unknown date>"},
    {126, L"<no version information>"},
};

constexpr int kFirstIgnoredLine = 91;
constexpr int kLastIgnoredLine = 111;

// A real language file is a few hundred kilobytes; anything far larger is
// not one, and is refused before it is read into memory.
constexpr LONGLONG kMaxLanguageFileBytes = 16 << 20;

const std::wstring kNoText;

bool CarriesMessage(int line) {
    return line >= 1 && line <= kMessageBlockLines && (line < kFirstIgnoredLine || line > kLastIgnoredLine);
}

[[noreturn]] void RaiseLanguageFileError(const std::wstring& fileName, std::wstring_view what) {
    throw EEngineError(L"Language file \"" + fileName + L"\": " + std::wstring(what));
}

std::string ReadLanguageFileBytes(const std::wstring& fileName) {
    UniqueHandle file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) RaiseLanguageFileError(fileName, L"cannot be opened (error " + IntToText(GetLastError()) + L")");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) RaiseLanguageFileError(fileName, L"cannot be read");
    if (size.QuadPart > kMaxLanguageFileBytes) RaiseLanguageFileError(fileName, L"is too large");
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        RaiseLanguageFileError(fileName, L"cannot be read");
    return bytes;
}

// The file's lines without their CR LF or LF; a last line end opens no
// further line, so an empty file has no lines at all.
std::vector<std::wstring> ReadLanguageFileLines(const std::wstring& fileName) {
    std::string bytes = ReadLanguageFileBytes(fileName);
    std::string_view rest(bytes);
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    std::vector<std::wstring> lines;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::wstring text;
        if (!TryUtf8ToWide(line, text))
            RaiseLanguageFileError(fileName, L"line " + IntToText(lines.size() + 1) + L" is not UTF-8 text");
        lines.push_back(std::move(text));
    }
    return lines;
}

// Index of the first line of the block named Language, or 0 when the file
// has none (the first block starts at index 0 and carries no name).
size_t FindNamedBlock(const std::vector<std::wstring>& lines, std::wstring_view language) {
    for (size_t name = kMessageBlockLines; name < lines.size(); name += kMessageBlockLines + 1)
        if (SameText(lines[name], language)) return name + 1;
    return 0;
}

std::mutex titleLock;
std::wstring titleText;
bool noLogo = false;

// A resource string of the program, not a line of the language file.
constexpr std::wstring_view kWizardResourceText = L" Wizard";
constexpr std::wstring_view kProductName = L"Kestrelforge";

// The runtime's start settings belong to this unit's initialisation.
[[maybe_unused]] const bool startSettingsApplied = (ApplyProcessStartSettings(), true);

}  // namespace

std::atomic<bool> WorkerBusy{false};

TMessageTable::TMessageTable() {
    for (const DefaultText& d : kDefaults) texts_[d.line] = d.text;
}

const std::wstring& TMessageTable::Text(int line) const { return CarriesMessage(line) ? texts_[line] : kNoText; }

void TMessageTable::Load(const std::wstring& fileName, std::wstring_view selectedLanguage) {
    std::vector<std::wstring> lines = ReadLanguageFileLines(fileName);
    auto applyBlock = [&](size_t first) {
        for (int line = 1; line <= kMessageBlockLines && first + line - 1 < lines.size(); ++line)
            if (CarriesMessage(line)) texts_[line] = lines[first + line - 1];
    };
    applyBlock(0);
    if (size_t named = FindNamedBlock(lines, selectedLanguage)) applyBlock(named);
}

TMessageTable& Messages() {
    static TMessageTable table;
    return table;
}

std::wstring MessageText(int line) { return Messages().Text(line); }

std::wstring_view DefaultMessageText(int line) {
    for (const DefaultText& d : kDefaults)
        if (d.line == line) return d.text;
    return {};
}

void LoadMessageTable(const std::wstring& fileName) {
    Messages().Load(fileName, LcidToLanguageName(ResolveUiLanguage(LanguageMode())));
}

void SetTitleState(std::wstring_view title, std::wstring_view noLogoText) {
    std::lock_guard guard(titleLock);
    titleText = title;
    noLogo = SameText(noLogoText, L"TRUE");
}

std::wstring GetWizardTitle() {
    std::lock_guard guard(titleLock);
    if (noLogo) return titleText;
    std::wstring productTitle = std::wstring(kProductName) + std::wstring(kWizardResourceText);
    return titleText.empty() ? productTitle : titleText + L" - " + productTitle;
}

std::wstring GetWizardTitleSuffix() {
    return L" - " + std::wstring(kProductName) + std::wstring(kWizardResourceText);
}

}  // namespace kf

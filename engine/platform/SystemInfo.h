#pragma once
// Facts about the machine, the user's session and the running process. Each
// call asks the system afresh; failures give an empty text, 0, -1 or false.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

struct TRegisteredOwner {
    std::wstring owner;
    std::wstring organization;
};
TRegisteredOwner GetRegisteredOwner();
std::wstring GetLocalComputerName();
// The user's temporary folder, long form, with a trailing backslash. The
// folder is asked afresh; its long form is remembered for the folder last
// named.
std::wstring GetTempDirectory();
// Text with its %NAME% references expanded.
std::wstring ExpandEnvironmentText(std::wstring_view text);
// The process's environment variable Name; empty when it is not set.
std::wstring GetEnvironmentValue(std::wstring_view name);

// Horizontal pixels per inch of the screen; -1 without a device context.
int GetScreenDpi();
SIZE GetScreenSize();
int GetDisplayBitsPerPixel();

struct TSystemLanguage {
    std::wstring name;
    WORD langId = 0;
};
// The language of the system's "winver.exe"; empty and 0 when it has none.
TSystemLanguage GetSystemLanguage();

// "D:\" for the first CD-ROM drive; empty when there is none.
std::wstring FindFirstCdRomDrive();
std::wstring GetBootDirectory();
std::wstring GetSystemWow64Folder();
std::wstring GetIeVersion();

struct TMemoryFigures {
    uint64_t physical = 0;
    uint64_t pageFile = 0;
    uint64_t virtualSpace = 0;
};
// The totals, or with Totals false the amounts available, in bytes.
TMemoryFigures GetMemoryTotals(bool totals);
// Kind 0: memory load in percent; 1 to 6: total and available physical
// memory, page file and virtual space in MiB (rounded half to even); any
// other Kind: -1.
long long GetMemoryStatusValue(int kind);

// The environment strings joined by "$NEWLINE$", in block order.
std::wstring GetEnvironmentBlockText();
// The same for a block of null-terminated strings ended by an empty one.
std::wstring EnvironmentBlockText(const wchar_t* block);

}  // namespace kf

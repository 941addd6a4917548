#include "engine/platform/SecurityBasic.h"

#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"

#include <cstdio>

namespace kf {

namespace {

struct TLibraryMessage {
    DWORD Code;
    const wchar_t* Text;
};
constexpr TLibraryMessage kLibraryMessages[] = {
    {kErrorInvalidObject, L"This object is invalid."},
    {kErrorInvalidIndex, L"Invalid index."},
    {kErrorSectionTaken, L"The critical section is already owned by another thread."},
    {kErrorSectionNotOwned, L"The critical section is owned by another thread."},
    {kErrorIndexOutOfRange, L"Index out of range."},
    {kErrorAceKindChange, L"You can't change the Ace type from IObjectAce to IAce or vice versa."},
    {kErrorAceWithoutAcl, L"The Ace has no valid owner Acl."},
    {kErrorAclWithoutOwner, L"The Acl has no valid owner security object."},
};

// Line breaks become one space each; no break is left at the end.
std::wstring OneLine(std::wstring_view text) {
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r') line += L' ';
        else if (c != L'\n') line += c;
    }
    while (!line.empty() && line.back() == L' ') line.pop_back();
    return line;
}

// The message of Code from the system table, or from Module's table first.
std::wstring FormatCode(DWORD code, HMODULE module) {
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(flags, module, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? OneLine(std::wstring_view(buffer, length)) : std::wstring();
    LocalFree(buffer);
    return text;
}

// The network and Internet messages live in message modules of their own.
const wchar_t* MessageModuleOf(DWORD code) {
    if (code >= 2100 && code <= 2999) return L"netmsg.dll";
    if (code >= 12000 && code <= 12186) return L"wininet.dll";
    return nullptr;
}

std::wstring SystemCodeText(DWORD code) {
    TModule module;
    if (const wchar_t* name = MessageModuleOf(code))
        module.Reset(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_SEARCH_SYSTEM32));
    return FormatCode(code, module.Get());
}

}  // namespace

TIBasic::TIBasic(bool valid, DWORD code, std::wstring text) : valid_(valid), succeeded_(valid) {
    if (!valid) SetError(code, std::move(text));
}

TIBasic::~TIBasic() { CloseHeldHandle(); }

std::wstring TIBasic::GetErrorText() {
    if (errorText_.empty() && errorCode_ != 0) errorText_ = ErrorCodeToText(errorCode_);
    return errorText_;
}

bool TIBasic::SetErrorCode(DWORD code) {
    errorCode_ = code;
    if (code == 0) errorText_.clear();
    return succeeded_ = errorCode_ == 0;
}

bool TIBasic::SetErrorText(std::wstring text) {
    errorText_ = std::move(text);
    if (errorText_.empty()) errorCode_ = 0;
    return succeeded_ = errorCode_ == 0;
}

bool TIBasic::SetError(DWORD code, std::wstring text) {
    errorCode_ = code;
    errorText_ = std::move(text);
    return succeeded_ = code == 0;
}

bool TIBasic::CheckValid() {
    if (valid_) return succeeded_ = true;
    SetError(kErrorInvalidObject, L"This object is invalid.");
    return false;
}

void TIBasic::SetUserTextAnsi(std::string_view text) {
    userTextAnsi_ = text;
    userText_ = AnsiToWide(text);
}

void TIBasic::SetUserText(std::wstring_view text) {
    userText_ = text;
    userTextAnsi_ = WideToAnsi(text);
}

void TIBasic::CloseHeldHandle() {
    if (!handle_) return;
    if (closer_) closer_(&handle_);
    else if (closerMethod_) closerMethod_(closerData_, &handle_);
}

bool TIBasic::SetHandle(HANDLE handle) {
    if (!CheckValid()) return false;
    CloseHeldHandle();
    handle_ = handle;
    return true;
}

bool TIBasic::SetHandleWithCloser(HANDLE handle, THandleCloser closer) {
    if (!SetHandle(handle)) return false;
    closer_ = closer;
    closerMethod_ = nullptr;
    closerData_ = nullptr;
    return true;
}

bool TIBasic::SetHandleWithCloserMethod(HANDLE handle, THandleCloserMethod method, void* data) {
    if (!SetHandle(handle)) return false;
    closer_ = nullptr;
    closerMethod_ = method;
    closerData_ = data;
    return true;
}

void TIBasic::MakeInvalid(DWORD code, std::wstring text) {
    valid_ = false;
    SetError(code, std::move(text));
}

std::wstring ErrorCodeToText(DWORD code) {
    for (const auto& message : kLibraryMessages)
        if (message.Code == code) return message.Text;
    std::wstring text = SystemCodeText(code);
    if (text.empty() && code > 0x3FFFFFFF) {
        // A status code of the kernel: its Windows error's text.
        using TToDosError = ULONG(WINAPI*)(LONG);
        if (auto toDosError = LookupProc<TToDosError>(L"ntdll.dll", "RtlNtStatusToDosError")) {
            DWORD converted = toDosError(static_cast<LONG>(code));
            if (converted != ERROR_MR_MID_NOT_FOUND) text = SystemCodeText(converted);
        }
    }
    if (!text.empty()) return text;
    wchar_t hex[16];
    std::swprintf(hex, std::size(hex), L"$%lx", static_cast<unsigned long>(code));
    return std::wstring(L"Unknown error ") + hex;
}

std::wstring UpperCaseText(std::wstring_view text) {
    std::wstring upper(text);
    for (wchar_t& c : upper)
        if ((c >= L'a' && c <= L'z') || c == 0xE4 || c == 0xF6 || c == 0xFC) c = static_cast<wchar_t>(c - 0x20);
    return upper;
}

namespace {

// The small form of a character below 256 in the Western code page.
wchar_t FoldWestern(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 0x20);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

}  // namespace

bool SameTextFolded(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x < 256 && y < 256) {
            if (FoldWestern(x) != FoldWestern(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

TICriticalSection::TICriticalSection() { InitializeCriticalSection(&section_); }

TICriticalSection::~TICriticalSection() { DeleteCriticalSection(&section_); }

void TICriticalSection::Enter() {
    EnterCriticalSection(&section_);
    SetErrorCode(0);
    ownerThread_ = GetCurrentThreadId();
    ++recursionCount_;
}

bool TICriticalSection::TryEnter() {
    if (!TryEnterCriticalSection(&section_)) {
        SetError(kErrorSectionTaken, L"The critical section is already owned by another thread.");
        return false;
    }
    SetErrorCode(0);
    ownerThread_ = GetCurrentThreadId();
    ++recursionCount_;
    return true;
}

bool TICriticalSection::Leave() {
    if (!IsOwnedByCaller()) {
        SetError(kErrorSectionNotOwned, L"The critical section is owned by another thread.");
        return false;
    }
    SetErrorCode(0);
    if (--recursionCount_ == 0) ownerThread_ = 0;
    LeaveCriticalSection(&section_);
    return true;
}

}  // namespace kf

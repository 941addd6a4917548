#include "engine/platform/TemporaryFolderFrame.h"

#include <windows.h>

namespace kf {

namespace {

std::optional<std::wstring> Variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

void SetVariable(const wchar_t* name, const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

}  // namespace

TTemporaryFolderFrame::TTemporaryFolderFrame(const std::wstring& folder)
    : tmp_(Variable(L"TMP")), temp_(Variable(L"TEMP")) {
    SetVariable(L"TMP", folder);
    SetVariable(L"TEMP", folder);
}

TTemporaryFolderFrame::~TTemporaryFolderFrame() {
    SetVariable(L"TMP", tmp_);
    SetVariable(L"TEMP", temp_);
}

}  // namespace kf

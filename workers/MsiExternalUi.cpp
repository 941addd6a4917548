#include "workers/MsiExternalUi.h"

#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/MsiHandle.h"

#include <msiquery.h>

namespace kf {

namespace {

constexpr UINT kFatalExit = 0x00000000, kError = 0x01000000, kWarning = 0x02000000, kUser = 0x03000000,
               kInfo = 0x04000000, kFilesInUse = 0x05000000, kResolveSource = 0x06000000,
               kOutOfDiskSpace = 0x07000000, kActionStart = 0x08000000, kActionData = 0x09000000,
               kProgress = 0x0A000000, kCommonData = 0x0B000000, kInitialize = 0x0C000000,
               kTerminate = 0x0D000000, kShowDialog = 0x0E000000, kRmFilesInUse = 0x19000000;

enum class TTaskbar { Keep, Pause, Error };

// A box over the page, or the default answer in a silent run.
int Box(const std::wstring& text, UINT style, TTaskbar taskbar, int silentAnswer) {
    TMsiUiState& ui = MsiUi();
    if (ui.SuppressBoxes) return silentAnswer;
    if (taskbar == TTaskbar::Keep) return ShowMessageBox(ui.PageWindow, text, ui.Caption, style);
    TPromptProgressMode mode(taskbar == TTaskbar::Error);
    return ShowMessageBox(ui.PageWindow, text, ui.Caption, style);
}

std::wstring Headed(int heading, std::wstring_view message) {
    return MessageText(heading) + L"\r\r" + std::wstring(message);
}

// Yes goes on, No ignores (5), anything else is handed back as it is.
int FilesInUseAnswer(int answer) {
    if (answer == IDYES) return IDOK;
    if (answer == IDNO) return IDIGNORE;
    return answer;
}

int HandleByType(UINT type, UINT style, std::wstring_view message) {
    TMsiUiState& ui = MsiUi();
    switch (type) {
        case kFatalExit:
            ui.LastErrorMessage = message;
            return Box(Headed(kMsgFatalError, message), style | MB_ICONSTOP, TTaskbar::Error, 0);
        case kError:
            ui.LastErrorMessage = message;
            return Box(Headed(kMsgError, message), style | MB_ICONSTOP, TTaskbar::Keep, 1);
        case kWarning: return Box(Headed(kMsgWarning, message), style | MB_ICONEXCLAMATION, TTaskbar::Pause, 1);
        case kUser: return Box(std::wstring(message), style | MB_ICONQUESTION, TTaskbar::Pause, 1);
        case kFilesInUse:
            return Box(Headed(kMsgFilesInUse, message), style | MB_ICONEXCLAMATION, TTaskbar::Pause, 1);
        case kOutOfDiskSpace:
            return Box(Headed(kMsgOutOfDiskSpace, message), style | MB_ICONSTOP, TTaskbar::Error, 1);
        case kRmFilesInUse:
            return FilesInUseAnswer(
                Box(Headed(kMsgFilesInUse, message), MB_YESNOCANCEL | MB_ICONWARNING, TTaskbar::Pause, IDYES));
        case kResolveSource: return 0;
        case kActionStart: ui.Progress.ApplyActionStart(message); return 1;
        case kActionData: ui.Progress.ApplyActionData(message); return 1;
        case kProgress: ui.Progress.ApplyProgress(message); return 1;
        case kInfo:
        case kCommonData:
        case kInitialize:
        case kTerminate:
        case kShowDialog: return 1;
        default: return 0;
    }
}

std::wstring FormattedRecord(MSIHANDLE record) {
    std::wstring text(26100, L'\0');
    DWORD size = static_cast<DWORD>(text.size());
    if (MsiFormatRecordW(0, record, text.data(), &size) != ERROR_SUCCESS) return {};
    text.resize(size);
    return text;
}

}  // namespace

TMsiUiState& MsiUi() {
    static TMsiUiState state;
    return state;
}

int HandleMsiMessage(UINT messageType, std::wstring_view message, TMsiProgressCallback callback) {
    const UINT type = messageType & 0xFF000000u;
    const int result = HandleByType(type, messageType & 0x00FFFFFFu, message);
    const TMsiProgressState& progress = MsiUi().Progress;
    if (callback && !callback(progress.ActionText, progress.Minimum, progress.Total, progress.Position))
        return IDCANCEL;
    return result;
}

int HandleFilesInUse(const std::wstring& formatted, const std::vector<std::wstring>& fields) {
    if (MsiUi().SuppressBoxes) return IDOK;
    std::wstring text = formatted;
    for (const std::wstring& field : fields) {
        long long number = 0;
        if (!field.empty() && !TryTextToInt(field, number)) text += L"\r" + field;
    }
    return FilesInUseAnswer(Box(Headed(kMsgFilesInUse, text), MB_YESNOCANCEL | MB_ICONWARNING, TTaskbar::Pause, IDOK));
}

INT CALLBACK MsiUIHandler(LPVOID context, UINT messageType, LPCWSTR message) {
    try {
        return HandleMsiMessage(messageType, message ? message : L"", reinterpret_cast<TMsiProgressCallback>(context));
    } catch (...) {
        return 0;  // nothing may leave a callback of Windows Installer
    }
}

INT CALLBACK MsiUIRecordHandler(LPVOID, UINT messageType, MSIHANDLE record) {
    const UINT type = messageType & 0xFF000000u;
    if (type != kFilesInUse && type != kRmFilesInUse) return 0;
    try {
        std::vector<std::wstring> fields;
        const UINT count = MsiRecordGetFieldCount(record);
        for (UINT field = 1; field <= count; ++field) fields.push_back(RecordText(record, field));
        return HandleFilesInUse(FormattedRecord(record), fields);
    } catch (...) {
        return 0;
    }
}

bool MsiProgressCallback(const std::wstring& text, int64_t minimum, int64_t total, int64_t position) {
    TVariableManager& store = GlobalVariables();
    store.SetItem(L"VRYN_thProgress", IntToText(position));
    store.SetItem(L"VRYN_thMax", IntToText(total));
    store.SetItem(L"VRYN_thMin", IntToText(minimum));
    store.SetItem(L"VRYN_thProgressText", text);
    return store.GetItem(L"VRYN_thCancelled") == L"FALSE";
}

}  // namespace kf

#include "services/SystemRestore.h"

#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemLibrary.h"

#include <algorithm>
#include <cstring>

namespace kf {

namespace {

TSystemRestoreApi BindSystemRestore() {
    static const TSystemRestoreApi bound = [] {
        TSystemRestoreApi api;
        HMODULE library = LoadSystemLibrary(L"srclient.dll");
        if (!library) return api;
        api.SetRestorePoint = reinterpret_cast<decltype(api.SetRestorePoint)>(
            reinterpret_cast<void*>(GetProcAddress(library, "SRSetRestorePointA")));
        api.RemoveRestorePoint = reinterpret_cast<decltype(api.RemoveRestorePoint)>(
            reinterpret_cast<void*>(GetProcAddress(library, "SRRemoveRestorePoint")));
        if (!api.SetRestorePoint || !api.RemoveRestorePoint) {
            FreeLibrary(library);
            api = {};
        }
        return api;
    }();
    return bound;
}

bool IsNtPlatform() { return GetWindowsVersion().isNT; }

// A failure whose answer and thread carry no status still must not read
// as success.
constexpr DWORD kFailedWithoutStatus = ERROR_GEN_FAILURE;

}  // namespace

TSystemRestore::TSystemRestore() : api_(BindSystemRestore()) {}

bool TSystemRestore::Set(RESTOREPOINTINFOA& request, STATEMGRSTATUS& answer) {
    if (api_.SetRestorePoint(&request, &answer)) return true;
    DWORD error = GetLastError();
    status_ = answer.nStatus ? answer.nStatus : error ? error : kFailedWithoutStatus;
    return false;
}

std::optional<uint32_t> TSystemRestore::BeginRestorePoint(const std::wstring& description, DWORD restorePointType) {
    if (!IsSystemRestoreApiLoaded()) {
        status_ = kRestoreUninstalled;
        return std::nullopt;
    }
    status_ = 0;
    RESTOREPOINTINFOA request{};
    request.dwEventType = IsNtPlatform() ? BEGIN_NESTED_SYSTEM_CHANGE : BEGIN_SYSTEM_CHANGE;
    request.dwRestorePtType = restorePointType;
    std::string text = WideToAnsi(description);
    std::memcpy(request.szDescription, text.data(), std::min(text.size(), size_t{MAX_DESC - 1}));
    STATEMGRSTATUS answer{};
    if (!Set(request, answer)) return std::nullopt;
    return static_cast<uint32_t>(answer.llSequenceNumber);
}

bool TSystemRestore::EndRestorePoint(uint32_t sequenceNumber, bool cancelled) {
    if (!IsSystemRestoreApiLoaded()) {
        status_ = kRestoreUninstalled;
        return false;
    }
    status_ = 0;
    RESTOREPOINTINFOA request{};
    request.dwEventType = IsNtPlatform() ? END_NESTED_SYSTEM_CHANGE : END_SYSTEM_CHANGE;
    request.dwRestorePtType = cancelled ? CANCELLED_OPERATION : 0;
    request.llSequenceNumber = sequenceNumber;
    STATEMGRSTATUS answer{};
    return Set(request, answer);
}

DWORD TSystemRestore::RemoveRestorePoint(uint32_t sequenceNumber) {
    if (!IsSystemRestoreApiLoaded()) {
        status_ = kRestoreUninstalled;
        return kRestoreUninstalled;
    }
    status_ = 0;
    return api_.RemoveRestorePoint(sequenceNumber);
}

std::wstring RestoreStatusText(DWORD status) {
    struct TKeyword {
        DWORD Status;
        const wchar_t* Text;
    };
    static constexpr TKeyword kKeywords[] = {
        {0, L""},           {10, L"SAFEMODE"}, {13, L"SEQUENCE"}, {80, L"FILERENAME"},
        {112, L"DISKFULL"}, {1058, L"DISABLED"}, {1359, L"INTERNAL"}, {1460, L"TIMEOUT"},
        {kRestoreUninstalled, L"UNINSTALLED"},
    };
    for (const TKeyword& k : kKeywords)
        if (k.Status == status) return k.Text;
    return L"UNKNOWN";
}

DWORD RestorePointTypeOf(long long number) {
    switch (number) {
    case 1: return MODIFY_SETTINGS;
    case 2: return APPLICATION_UNINSTALL;
    case 3: return DEVICE_DRIVER_INSTALL;
    default: return APPLICATION_INSTALL;
    }
}

}  // namespace kf

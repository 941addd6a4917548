#include "services/PinApplet.h"

#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"

namespace kf {

namespace {

// The applet copy in the system folder, deleted however the call ends; a
// copy that Explorer still holds goes at the next restart.
class TAppletCopy {
public:
    explicit TAppletCopy(std::wstring path) : path_(std::move(path)) {}
    ~TAppletCopy() {
        if (!placed_ || DeleteFileW(path_.c_str())) return;
        DeleteFileOnReboot(path_);
        const std::wstring moved = path_ + L".elm";
        if (MoveFileW(path_.c_str(), moved.c_str()) && !DeleteFileW(moved.c_str())) DeleteFileOnReboot(moved);
    }
    TAppletCopy(const TAppletCopy&) = delete;
    TAppletCopy& operator=(const TAppletCopy&) = delete;

    // Never over an existing file: the name is new, and stays so.
    bool Place(const std::wstring& source) { return placed_ = CopyFileW(source.c_str(), path_.c_str(), TRUE) != 0; }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    bool placed_ = false;
};

// The exchange key, deleted however the call ends (the applet deletes it
// when it has finished).
class TExchangeKey {
public:
    explicit TExchangeKey(std::wstring name) : name_(std::move(name)) {}
    ~TExchangeKey() {
        DWORD error = 0;
        if (written_) RegistryDeleteKey(HKEY_CURRENT_USER, name_, error);
    }
    TExchangeKey(const TExchangeKey&) = delete;
    TExchangeKey& operator=(const TExchangeKey&) = delete;

    bool Write(const TPinAppletCall& call) {
        written_ = true;
        DWORD error = 0;
        bool ok = RegistryWriteString(HKEY_CURRENT_USER, name_, L"", call.Path, error) &&
                  RegistryWriteString(HKEY_CURRENT_USER, name_, L"Auxiliary", call.Path2, error) &&
                  RegistryWriteDWord(HKEY_CURRENT_USER, name_, L"VerbCount", DWORD(call.Verbs.size()), error);
        for (size_t i = 0; ok && i < call.Verbs.size(); ++i)
            ok = RegistryWriteString(HKEY_CURRENT_USER, name_, L"Verb" + IntToText(static_cast<long long>(i) + 1),
                                     call.Verbs[i], error);
        return ok;
    }
    // Handles window messages until the applet deletes the key or the limit
    // passes, whether or not messages arrive.
    bool WaitForAnswer(DWORD limit) const {
        const ULONGLONG start = GetTickCount64();
        while (RegistryKeyExists(HKEY_CURRENT_USER, name_)) {
            const ULONGLONG passed = GetTickCount64() - start;
            if (passed > limit) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(50, limit - passed + 1)),
                                      QS_ALLINPUT);
            ProcessPendingMessages();
        }
        return true;
    }

private:
    std::wstring name_;
    bool written_ = false;
};

std::wstring NewAppletPath() {
    std::wstring guid = NewGuidText();
    return SystemFolder() + L"vryn" + guid.substr(1, guid.size() - 2) + L".cpl";
}

}  // namespace

bool PinViaControlPanelApplet(TPinShell& shell, const TPinAppletCall& call, const TPinApplets& applets) {
    if (call.Verbs.empty()) return false;
    // Explorer of a 64-bit system loads only the 64-bit applet, whatever this process's bitness.
    const std::wstring& source = Is64BitWindows(false) ? applets.Applet64 : applets.Applet32;
    TAppletCopy applet(NewAppletPath());
    // Checked where it lies, so that nothing can change it between the check and the load.
    if (!IsExistingFile(source) || !applet.Place(source) || !applets.IsTrusted || !applets.IsTrusted(applet.Path()))
        return false;
    TExchangeKey key(PinAppletKey(applet.Path()));
    return key.Write(call) && shell.OpenControlPanel() && key.WaitForAnswer(applets.AnswerLimit);
}

}  // namespace kf

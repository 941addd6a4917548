#pragma once
// The Windows Installer calls of a run, behind one small interface so that
// a test can record them; the default makes the real calls.
#include <windows.h>

#include "workers/MsiCommandLine.h"

#include <functional>
#include <string>
#include <vector>

namespace kf {

class IMsiInstaller {
public:
    virtual ~IMsiInstaller() = default;
    virtual int QueryProductState(const std::wstring& productCode) = 0;
    // Windows Installer's own log into File; mode 0 and no file end it.
    virtual void EnableLog(DWORD mode, const std::wstring& file) = 0;
    // No internal UI but source resolution; every message to the handlers.
    virtual void UseExternalUi(DWORD filter) = 0;
    virtual UINT InstallProduct(const std::wstring& package, const std::wstring& commandLine) = 0;
    virtual UINT ApplyPatch(const std::wstring& patch, const std::wstring& commandLine) = 0;
    // User empty: the product's own source list.
    virtual void AddPatchSource(const std::wstring& productCode, const std::wstring& user,
                                const std::wstring& folder) = 0;
    // The removal of the Windows 9x platform: the package opened in a session
    // of its own, its Properties set and its "INSTALL" action run, again for
    // as long as Again says; RebootNeeded when the session asks for a restart.
    virtual UINT RemoveInSession(const std::wstring& package, const std::vector<TMsiSessionProperty>& properties,
                                 const std::function<bool(UINT result)>& again, bool& rebootNeeded) = 0;
};

IMsiInstaller& MsiInstaller();
// Replaces the installer (null restores the real one); returns the previous.
IMsiInstaller* SetMsiInstaller(IMsiInstaller* installer);

}  // namespace kf

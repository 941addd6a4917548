#pragma once
// The owning type of a Windows Installer handle (database, view, record,
// summary information, package).
#include "engine/WinHandle.h"

#include <windows.h>
#include <msi.h>

#include <string>

namespace kf {

struct TMsiHandleTraits {
    using Type = MSIHANDLE;
    static Type Invalid() { return 0; }
    static void Close(Type h) { MsiCloseHandle(h); }
};
using TMsiHandle = TUniqueResource<TMsiHandleTraits>;

// A record field's text, whatever its length; empty when it cannot be read.
std::wstring RecordText(MSIHANDLE record, UINT field);

}  // namespace kf

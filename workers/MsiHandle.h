#pragma once
// The owning type of a Windows Installer handle (database, view, record,
// summary information, package).
#include "engine/core/WinHandle.h"

#include <windows.h>
#include <msi.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TMsiHandleTraits {
    using Type = MSIHANDLE;
    static Type Invalid() { return 0; }
    static void Close(Type h) { MsiCloseHandle(h); }
};
using TMsiHandle = TUniqueResource<TMsiHandleTraits>;

// A record field's text, whatever its length; empty when it cannot be read.
std::wstring RecordText(MSIHANDLE record, UINT field);
// A record of text parameters, in the order of a query's markers.
TMsiHandle MsiParameters(std::initializer_list<std::wstring_view> values);
// The first field of every row of the query run with the parameters; false
// when the query cannot be opened or run (a table the package lacks).
bool QueryFirstColumn(MSIHANDLE database, const wchar_t* query, std::initializer_list<std::wstring_view> values,
                      std::vector<std::wstring>& texts);

}  // namespace kf

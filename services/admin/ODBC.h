#pragma once
// The ODBC installer's two entries that create and remove data sources,
// bound at run time: a machine without the installer library only makes
// the calls fail. A library that failed to load is tried again next time.
#include <windows.h>

#include <string>

namespace kf {

// SQLConfigDataSourceW; false when the library or the entry is missing.
bool OdbcConfigDataSource(HWND window, WORD request, const std::wstring& driver, const std::wstring& attributes);
// Puts Call in place of the installer's entry (tests; null puts the entry
// back) and gives the one it replaced.
using TOdbcConfigCall = bool (*)(HWND window, WORD request, const std::wstring& driver,
                                 const std::wstring& attributes);
TOdbcConfigCall SetOdbcConfigCall(TOdbcConfigCall call);
// SQLInstallerErrorW; -1 (SQL_ERROR) when the library or the entry is missing.
short OdbcGetInstallerError(WORD errorIndex, DWORD& errorCode, wchar_t* message, WORD messageMax,
                            WORD& messageLength);
// The English text of an installer error code; empty for a code outside the table.
std::wstring OdbcInstallerErrorText(DWORD code);

// The installer's first error as "text" and the installer's own message;
// false when it has none.
bool OdbcFirstError(DWORD& code, std::wstring& text, std::wstring& message);

}  // namespace kf

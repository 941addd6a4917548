#pragma once
// GUID texts: new GUIDs in the registry form ("{8-4-4-4-12}") and the packed
// form that Windows Installer uses in its registry keys.
#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

// A new GUID; a failure of the system's call raises EOleSysError (a GUID of
// zeros would be the same every time).
std::wstring NewGuidText();
std::wstring NewUpperGuid();
// The call that makes new GUIDs (tests replace it); null restores CoCreateGuid.
using TGuidSource = HRESULT(WINAPI*)(GUID*);
void SetGuidSource(TGuidSource source);
// The 32 digits of a registry-form GUID: the first three groups reversed, the
// characters of each pair of the last two groups swapped.
std::wstring GuidToPackedGuid(std::wstring_view guid);

}  // namespace kf

#pragma once
// The raw-data (RCDATA) resources a program carries: images, and helper
// libraries that are written into a folder before they are loaded.
#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

// The bytes of the resource Name of Module (null: the executable); an empty
// view when it is missing.
std::string_view RawDataResource(HMODULE module, const wchar_t* name);
// The same, raising EEngineError when the resource is missing.
std::string_view RequiredRawDataResource(HMODULE module, const wchar_t* name);
// Writes the resource into a new file at Path, replacing one there;
// EEngineError when the resource is missing or the file cannot be written.
void SaveRawDataResource(HMODULE module, const wchar_t* name, const std::wstring& path);

}  // namespace kf

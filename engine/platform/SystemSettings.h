#pragma once
// The numbered questions of "Get System Settings" (0 to 126) about the
// machine, the system and the user. The answers that follow from the
// version record, the memory size or the screen size alone have pure forms;
// SystemSettingAnswer asks the running system for everything.
#include "engine/platform/Platform.h"

#include <optional>
#include <string>

namespace kf {

inline constexpr int kSystemSettingCount = 127;

// The answers decided by the Windows version (the family, the version
// levels, service packs, server editions, build levels); none for other
// numbers.
std::optional<std::wstring> VersionSettingAnswer(int number, const TVersionRecord& record, bool r2Update1);
// Settings 1 to 7: the total physical memory in MiB is at least 30, 62, ... 2046.
std::optional<std::wstring> MemorySettingAnswer(int number, long long totalMebibytes);
// Settings 8 to 12: the screen holds 800x600 ... 1920x1440 in either orientation.
std::optional<std::wstring> ScreenSettingAnswer(int number, long long width, long long height);

// "TRUE", "FALSE", a number or a name; "ERROR" for a number outside 0 to 126.
// TargetDir is the folder whose volume setting 96 asks about.
std::wstring SystemSettingAnswer(int number, const std::wstring& targetDir);

}  // namespace kf

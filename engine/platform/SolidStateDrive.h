#pragma once
// Whether a path lies on a solid-state drive: the physical disks that hold
// the path's volume, each asked whether it incurs a seek penalty.
#include <windows.h>

#include <string>
#include <vector>

namespace kf {

// The device queries, replaced in tests.
class IDiskQueries {
public:
    virtual ~IDiskQueries() = default;
    // The disk number of each extent of Path's volume, in extent order;
    // raises when the volume cannot be found, opened or asked.
    virtual std::vector<DWORD> VolumeDiskNumbers(const std::wstring& path) = 0;
    // The disk reports no seek penalty; raises when it cannot be asked.
    virtual bool DriveHasNoSeekPenalty(const std::wstring& devicePath) = 0;
};

// The queries in force: the system's, unless a test put in its own.
IDiskQueries& SystemDiskQueries();
// Puts Queries in force (null: the system's); gives the former ones.
IDiskQueries* SetSystemDiskQueries(IDiskQueries* queries);

// True as soon as one of the volume's disks ("\\.\PhysicalDriveN") has no
// seek penalty; a disk that cannot be asked counts as not solid-state, and
// any other error gives false.
bool IsPathOnSolidStateDrive(const std::wstring& path, IDiskQueries& disks = SystemDiskQueries());

}  // namespace kf

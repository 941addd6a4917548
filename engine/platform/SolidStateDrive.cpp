#include "engine/platform/SolidStateDrive.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SystemError.h"

#include <winioctl.h>

#include <cstddef>
#include <utility>

namespace kf {

namespace {

// The most extents a volume may report: far more than any volume has, a
// bound on what a driver's count can make this allocate.
constexpr DWORD kMaxExtents = 4096;

UniqueHandle OpenForQueries(const std::wstring& path) {
    UniqueHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) RaiseLastOSError();
    return handle;
}

// The volume GUID path of Path's volume, without its trailing backslash.
std::wstring VolumeDevicePath(const std::wstring& path) {
    const std::wstring mount = VolumeRoot(path);
    if (mount.empty()) RaiseLastOSError();
    wchar_t volume[50];
    if (!GetVolumeNameForVolumeMountPointW(mount.c_str(), volume, 50)) RaiseLastOSError();
    return ExcludeTrailingBackslash(volume);
}

class TSystemDiskQueries : public IDiskQueries {
public:
    std::vector<DWORD> VolumeDiskNumbers(const std::wstring& path) override {
        UniqueHandle volume = OpenForQueries(VolumeDevicePath(path));
        std::vector<BYTE> buffer(sizeof(VOLUME_DISK_EXTENTS));
        DWORD returned = 0;
        while (!DeviceIoControl(volume.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer.data(),
                                static_cast<DWORD>(buffer.size()), &returned, nullptr)) {
            DWORD extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data())->NumberOfDiskExtents;
            size_t needed = offsetof(VOLUME_DISK_EXTENTS, Extents) + size_t{extents} * sizeof(DISK_EXTENT);
            if (GetLastError() != ERROR_MORE_DATA || extents > kMaxExtents || needed <= buffer.size())
                RaiseLastOSError();
            buffer.assign(needed, 0);
        }
        const auto* extents = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(buffer.data());
        size_t fit = (buffer.size() - offsetof(VOLUME_DISK_EXTENTS, Extents)) / sizeof(DISK_EXTENT);
        std::vector<DWORD> disks;
        for (DWORD i = 0; i < extents->NumberOfDiskExtents && i < fit; ++i)
            disks.push_back(extents->Extents[i].DiskNumber);
        return disks;
    }

    bool DriveHasNoSeekPenalty(const std::wstring& devicePath) override {
        UniqueHandle drive = OpenForQueries(devicePath);
        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageDeviceSeekPenaltyProperty;
        query.QueryType = PropertyStandardQuery;
        DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
        DWORD returned = 0;
        if (!DeviceIoControl(drive.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &penalty,
                             sizeof(penalty), &returned, nullptr))
            RaiseLastOSError();
        return returned >= sizeof(penalty) && !penalty.IncursSeekPenalty;
    }
};

bool DiskHasNoSeekPenalty(IDiskQueries& disks, DWORD disk) {
    try {
        return disks.DriveHasNoSeekPenalty(L"\\\\.\\PhysicalDrive" + IntToText(disk));
    } catch (const EEngineError&) {
        return false;
    }
}

TSystemDiskQueries systemQueries;
IDiskQueries* queriesInForce = &systemQueries;

}  // namespace

IDiskQueries& SystemDiskQueries() { return *queriesInForce; }

IDiskQueries* SetSystemDiskQueries(IDiskQueries* queries) {
    return std::exchange(queriesInForce, queries ? queries : &systemQueries);
}

bool IsPathOnSolidStateDrive(const std::wstring& path, IDiskQueries& disks) {
    try {
        for (DWORD disk : disks.VolumeDiskNumbers(path))
            if (DiskHasNoSeekPenalty(disks, disk)) return true;
    } catch (const EEngineError&) {
        // A volume that cannot be found or asked lies on no solid-state drive.
    }
    return false;
}

}  // namespace kf

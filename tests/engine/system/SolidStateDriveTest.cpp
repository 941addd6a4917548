// Solid-state detection over fake disk queries, and the error path of the
// system's own queries.
#include "engine/core/EngineError.h"
#include "engine/platform/SolidStateDrive.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace kf {
namespace {

// Disks by device path: true no seek penalty, false a penalty; a disk not
// in the map refuses the query.
class TFakeDisks : public IDiskQueries {
public:
    std::vector<DWORD> Volume;
    bool VolumeFails = false;
    std::map<std::wstring, bool> Disks;
    std::vector<std::wstring> Asked;

    std::vector<std::wstring> Paths;

    std::vector<DWORD> VolumeDiskNumbers(const std::wstring& path) override {
        Paths.push_back(path);
        if (VolumeFails) throw EOSError(ERROR_INVALID_FUNCTION);
        return Volume;
    }
    bool DriveHasNoSeekPenalty(const std::wstring& devicePath) override {
        Asked.push_back(devicePath);
        auto found = Disks.find(devicePath);
        if (found == Disks.end()) throw EOSError(ERROR_NOT_SUPPORTED);
        return found->second;
    }
};

TEST(SolidStateDrive, AnyDiskOfTheVolumeWithoutSeekPenalty) {
    const std::wstring d0 = L"\\\\.\\PhysicalDrive0", d1 = L"\\\\.\\PhysicalDrive1", d2 = L"\\\\.\\PhysicalDrive2";
    struct TCase {
        const char* Name;
        std::vector<DWORD> Volume;
        bool VolumeFails;
        std::map<std::wstring, bool> Disks;
        bool Solid;
        size_t Asked;
    };
    const TCase cases[] = {
        {"spinning then solid", {0, 1}, false, {{d0, false}, {d1, true}}, true, 2},
        {"solid first stops the search", {1, 0}, false, {{d0, false}, {d1, true}}, true, 1},
        {"only spinning disks", {0, 1}, false, {{d0, false}, {d1, false}}, false, 2},
        {"a refusing disk, then a solid one", {2, 1}, false, {{d1, true}}, true, 2},
        {"a volume that cannot be asked", {}, true, {}, false, 0},
    };
    for (const TCase& c : cases) {
        TFakeDisks disks;
        disks.Volume = c.Volume;
        disks.VolumeFails = c.VolumeFails;
        disks.Disks = c.Disks;
        EXPECT_EQ(IsPathOnSolidStateDrive(L"C:\\", disks), c.Solid) << c.Name;
        EXPECT_EQ(disks.Asked.size(), c.Asked) << c.Name;
    }
}

// "Get System Settings" asks about the target folder's own volume, which
// may be mounted in a folder of another drive: the path, not its drive root.
TEST(SolidStateDrive, TheSettingAsksAboutTheTargetFoldersVolume) {
    TFakeDisks disks;
    disks.Volume = {0};
    disks.Disks = {{L"\\\\.\\PhysicalDrive0", true}};
    IDiskQueries* previous = SetSystemDiskQueries(&disks);
    const std::wstring answer = SystemSettingAnswer(96, L"C:\\Mounted\\Fast\\App");
    SetSystemDiskQueries(previous);
    EXPECT_EQ(answer, L"TRUE");
    EXPECT_EQ(disks.Paths, std::vector<std::wstring>{L"C:\\Mounted\\Fast\\App\\"});
}

// The system's own queries raise for a volume or a disk that is not there
// (a stub answering "no disks" would not), and the answer over them is no.
TEST(SolidStateDrive, TheSystemsQueriesRaiseForWhatIsNotThere) {
    const std::wstring missingDrive = L"Q:\\no\\such\\folder\\";
    ASSERT_EQ(GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR)) << "the test needs Q: unmapped";
    EXPECT_THROW(SystemDiskQueries().VolumeDiskNumbers(missingDrive), EEngineError);
    EXPECT_THROW(SystemDiskQueries().DriveHasNoSeekPenalty(L"\\\\.\\PhysicalDrive4096"), EEngineError);
    EXPECT_FALSE(IsPathOnSolidStateDrive(missingDrive));
    EXPECT_FALSE(IsPathOnSolidStateDrive(L""));
}

}  // namespace
}  // namespace kf

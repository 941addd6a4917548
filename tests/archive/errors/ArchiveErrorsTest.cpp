// What 7-Zip's failed results become: a write the system refused (a full
// disk above all) is a write error, never a damaged archive.
#include "archive/ArchiveErrors.h"

#include <gtest/gtest.h>

using namespace kf::zov;

TEST(ArchiveErrors, AFailedWriteIsAWriteErrorAndADataErrorStaysOne) {
    const struct {
        HRESULT Result;
        uint32_t Code;
    } cases[] = {
        {HRESULT_FROM_WIN32(ERROR_DISK_FULL), kArchiveErrorCannotWrite},
        {HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL), kArchiveErrorCannotWrite},
        {HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), kArchiveErrorCannotWrite},
        {E_OUTOFMEMORY, kArchiveErrorOutOfMemory},
        {S_FALSE, kArchiveErrorDataError},
        {E_FAIL, kArchiveErrorDataError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorFromResult(c.Result, kArchiveErrorDataError), c.Code) << std::hex << c.Result;
        try {
            Check(c.Result, kArchiveErrorDataError);
            ADD_FAILURE() << "no failure for " << std::hex << c.Result;
        } catch (const ArchiveFailure& failure) {
            EXPECT_EQ(failure.Code(), c.Code) << std::hex << c.Result;
        }
    }
}

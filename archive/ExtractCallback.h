#pragma once
// 7-Zip's extraction callback for one request: progress and stop, the
// overwrite question, the password, and the first failure of any member.
// A member that fails leaves no damaged file behind: its output is
// deleted, also when the request is stopped while it is being written.
#include "archive/PasswordSource.h"
#include "archive/ProgressReporter.h"
#include "archive/SevenZip.h"

namespace kf::zov {

class ExtractCallback final : public IFolderArchiveExtractCallback,
                              public ICryptoGetTextPassword,
                              public CMyUnknownImp {
    Z7_COM_QI_BEGIN2(IFolderArchiveExtractCallback)
    Z7_COM_QI_ENTRY(ICryptoGetTextPassword)
    Z7_COM_QI_END
    Z7_COM_ADDREF_RELEASE

    Z7_IFACE_COM7_IMP(IProgress)
    Z7_IFACE_COM7_IMP(IFolderArchiveExtractCallback)
    Z7_IFACE_COM7_IMP(ICryptoGetTextPassword)

public:
    struct Options {
        FString OutputFolder;  // with a trailing backslash
        bool Flat = false;
        bool Testing = false;
    };

    ExtractCallback(const Options& options, PasswordSource& password, ArchiveProgressCallback progress,
                    ArchiveOverwriteCallback overwrite);

    // The first failure's code, kArchiveErrorNone when every member was sound.
    uint32_t Failure() const { return failure_; }
    // After the archive's Extract ended: removes the output of a member that
    // was being written when it stopped.
    void DiscardUnfinishedItem();

private:
    void Fail(uint32_t code);
    void DiscardOutput();
    Int32 AskCaller(const FILETIME* existTime, const UInt64* existSize, const FILETIME* newTime,
                    const UInt64* newSize);

    Options options_;
    PasswordSource& password_;
    ProgressReporter progress_;
    ArchiveOverwriteCallback overwrite_;
    uint32_t failure_ = 0;
    UString currentName_;
    bool currentIsOurs_ = false;
    bool skipNext_ = false;
};

}  // namespace kf::zov

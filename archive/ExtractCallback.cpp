#include "archive/ExtractCallback.h"

#include "archive/ArchiveErrors.h"

namespace kf::zov {

namespace NResult = NArchive::NExtract::NOperationResult;

namespace {

uint32_t CodeOfOperationResult(Int32 result, bool encrypted)
{
    switch (result) {
    case NResult::kUnsupportedMethod:
        return kArchiveErrorUnsupportedMethod;
    case NResult::kWrongPassword:
        return kArchiveErrorWrongPassword;
    case NResult::kDataError:
    case NResult::kCRCError:
        return encrypted ? kArchiveErrorWrongPassword : kArchiveErrorDataError;
    case NResult::kUnexpectedEnd:
    case NResult::kUnavailable:
        return kArchiveErrorUnexpectedEnd;
    default:
        return kArchiveErrorDataError;
    }
}

int32_t Low(UInt64 value) { return static_cast<int32_t>(value & 0xFFFFFFFFu); }
int32_t High(UInt64 value) { return static_cast<int32_t>(value >> 32); }
UInt64 TimeValue(const FILETIME* time)
{
    return time ? (UInt64(time->dwHighDateTime) << 32) | time->dwLowDateTime : 0;
}

Int32 AnswerOf(int32_t callerAnswer)
{
    switch (callerAnswer) {
    case kOverwriteSkip: return NOverwriteAnswer::kNo;
    case kOverwriteYes: return NOverwriteAnswer::kYes;
    case kOverwriteSkipAll: return NOverwriteAnswer::kNoToAll;
    case kOverwriteAll: return NOverwriteAnswer::kYesToAll;
    default: return NOverwriteAnswer::kCancel;
    }
}

}  // namespace

ExtractCallback::ExtractCallback(const Options& options, PasswordSource& password,
                                 ArchiveProgressCallback progress, ArchiveOverwriteCallback overwrite)
    : options_(options), password_(password), progress_(progress), overwrite_(overwrite)
{
}

Z7_COM7F_IMF(ExtractCallback::SetTotal(UInt64 total))
{
    progress_.SetTotal(total);
    return S_OK;
}

Z7_COM7F_IMF(ExtractCallback::SetCompleted(const UInt64* done))
{
    return done ? progress_.SetDone(*done) : S_OK;
}

Z7_COM7F_IMF(ExtractCallback::AskOverwrite(const wchar_t*, const FILETIME* existTime, const UInt64* existSize,
                                           const wchar_t*, const FILETIME* newTime, const UInt64* newSize,
                                           Int32* answer))
{
    *answer = AskCaller(existTime, existSize, newTime, newSize);
    skipNext_ = *answer == NOverwriteAnswer::kNo || *answer == NOverwriteAnswer::kNoToAll;
    return *answer == NOverwriteAnswer::kCancel ? E_ABORT : S_OK;
}

// Without a callback an existing file is kept. "All" answers are the
// caller's to give once: 7-Zip does not ask again after them.
Int32 ExtractCallback::AskCaller(const FILETIME* existTime, const UInt64* existSize, const FILETIME* newTime,
                                 const UInt64* newSize)
{
    if (!overwrite_)
        return NOverwriteAnswer::kNo;
    const UInt64 oldSize = existSize ? *existSize : 0, size = newSize ? *newSize : 0;
    const UInt64 oldTime = TimeValue(existTime), time = TimeValue(newTime);
    return AnswerOf(overwrite_(Low(oldSize), High(oldSize), Low(oldTime), High(oldTime), Low(size), High(size),
                               Low(time), High(time), 0, 0));
}

Z7_COM7F_IMF(ExtractCallback::PrepareOperation(const wchar_t* name, Int32 isFolder, Int32 askExtractMode,
                                               const UInt64*))
{
    currentName_ = name ? name : L"";
    currentIsOurs_ = !options_.Testing && !isFolder && !skipNext_ &&
                     askExtractMode == NArchive::NExtract::NAskMode::kExtract;
    skipNext_ = false;
    return progress_.StartItem(name);
}

Z7_COM7F_IMF(ExtractCallback::MessageError(const wchar_t*))
{
    // 7-Zip reports here what it could not create or write.
    Fail(kArchiveErrorCannotWrite);
    return S_OK;
}

Z7_COM7F_IMF(ExtractCallback::SetOperationResult(Int32 result, Int32 encrypted))
{
    if (result != NResult::kOK) {
        Fail(CodeOfOperationResult(result, encrypted != 0));
        DiscardOutput();
    }
    currentIsOurs_ = false;
    return S_OK;
}

Z7_COM7F_IMF(ExtractCallback::CryptoGetTextPassword(BSTR* password))
{
    return password_.GetBstr(password);
}

void ExtractCallback::Fail(uint32_t code)
{
    if (failure_ == kArchiveErrorNone)
        failure_ = code;
}

void ExtractCallback::DiscardUnfinishedItem()
{
    DiscardOutput();
    currentIsOurs_ = false;
}

// The member's file as 7-Zip names it on disk: the same corrections of the
// path parts, below the output folder.
void ExtractCallback::DiscardOutput()
{
    if (!currentIsOurs_)
        return;
    UStringVector parts;
    SplitPathToParts(currentName_, parts);
    if (parts.IsEmpty())
        return;
    if (options_.Flat)
        parts.DeleteFrontal(parts.Size() - 1);
    Correct_FsPath(false, false, parts, false);
    FString path = options_.OutputFolder;
    FOR_VECTOR (i, parts) {
        if (i)
            path.Add_PathSepar();
        path += us2fs(parts[i]);
    }
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
}

}  // namespace kf::zov

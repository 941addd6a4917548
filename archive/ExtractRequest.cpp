#include "archive/ExtractRequest.h"

#include "archive/ArchiveErrors.h"
#include "archive/ArchiveOpener.h"
#include "archive/ExtractCallback.h"
#include "archive/MemberSelection.h"

namespace kf::zov {

namespace {

FString OutputFolderOf(const ExtractRequest& request)
{
    if (request.Testing)
        return FString();
    if (!request.TargetFolder || !*request.TargetFolder)
        throw ArchiveFailure(kArchiveErrorInvalidArgument);
    FString folder = us2fs(request.TargetFolder);
    NWindows::NFile::NName::NormalizeDirPathPrefix(folder);
    return folder;
}

// Links, alternate streams and stored security would let an archive write
// or point outside the target folder: members are extracted as plain files.
CExtractNtOptions PlainFileOptions()
{
    CExtractNtOptions options;
    options.SymLinks.Val = false;
    options.HardLinks.Val = false;
    options.AltStreams.Val = false;
    options.NtSecurity.Val = false;
    return options;
}

UInt64 ArchiveSize(const UString& path)
{
    NWindows::NFile::NFind::CFileInfo info;
    return info.Find(us2fs(path)) ? info.Size : 0;
}

HRESULT ExtractSelected(const CArc& arc, const CRecordVector<UInt32>& selected, const ExtractRequest& request,
                        const FString& folder, ExtractCallback* callback)
{
    auto* extractor = new CArchiveExtractCallback;
    CMyComPtr<IArchiveExtractCallback> holder(extractor);
    const auto pathMode = request.Flat ? NExtract::NPathMode::kNoPaths : NExtract::NPathMode::kFullPaths;
    extractor->InitForMulti(false, pathMode, NExtract::NOverwriteMode::kAsk, NExtract::NZoneIdMode::kNone, false);
    extractor->InitBeforeNewArchive();
    const UStringVector noRemovedParts;
    extractor->Init(PlainFileOptions(), nullptr, &arc, callback, false, request.Testing, folder, noRemovedParts,
                    false, ArchiveSize(request.Archive));
    CArchiveExtractCallback_Closer closer(extractor);
    const UInt64 start = 0;
    RINOK(holder->SetCompleted(&start))
    const HRESULT result =
        arc.Archive->Extract(selected.ConstData(), selected.Size(), request.Testing ? 1 : 0, holder);
    const HRESULT closed = closer.Close();
    return result != S_OK ? result : closed;
}

}  // namespace

void RunExtraction(const ExtractRequest& request, PasswordSource& password)
{
    if (!request.Archive)
        throw ArchiveFailure(kArchiveErrorInvalidArgument);
    const FString folder = OutputFolderOf(request);
    CArchiveLink link;
    OpenArchiveLink(request.Archive, password, link);
    const CArc& arc = link.Arcs.Back();
    const CRecordVector<UInt32> selected = SelectMembers(arc, request.Members);
    if (!request.Testing && !NWindows::NFile::NDir::CreateComplexDir(folder))
        throw ArchiveFailure(kArchiveErrorCannotWrite);
    auto* callback = new ExtractCallback({folder, request.Flat, request.Testing}, password, request.Progress,
                                         request.Overwrite);
    CMyComPtr<IFolderArchiveExtractCallback> holder(callback);
    const HRESULT result = ExtractSelected(arc, selected, request, folder, callback);
    if (result != S_OK)
        callback->DiscardUnfinishedItem();
    if (result == E_OUTOFMEMORY)
        throw ArchiveFailure(kArchiveErrorOutOfMemory);
    if (callback->Failure() != kArchiveErrorNone)
        throw ArchiveFailure(callback->Failure());
    Check(result, kArchiveErrorDataError);
}

}  // namespace kf::zov

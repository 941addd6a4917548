#include "archive/UpdateRequest.h"

#include "archive/ArchiveErrors.h"
#include "archive/ArchiveOpener.h"
#include "archive/MemberSelection.h"
#include "archive/UpdateCallback.h"

namespace kf::zov {

namespace {

const wchar_t* CommandOf(const UpdateRequest& request)
{
    if (request.Deleting)
        return L"d";
    switch (request.Update) {
    case kUpdateAdd: return L"a";
    case kUpdateNewer:
    case kUpdateFreshen: return L"u";
    default: throw ArchiveFailure(kArchiveErrorInvalidArgument);
    }
}

// An exclude entry without a folder part is a name pattern that applies
// at every depth; one with a folder part applies where it points.
UString ExcludeSwitch(const UString& entry)
{
    const bool hasFolder = entry.Find(L'\\') >= 0 || entry.Find(L'/') >= 0;
    return UString(hasFolder ? L"-x!" : L"-xr!") + entry;
}

// The command line: command, the caller's switches, the type and exact
// archive name (no ".7z" appended), the exclusions, then after "--" the
// archive and the entries, so that no entry is read as a switch.
UStringVector CommandLineOf(const UpdateRequest& request, const UStringVector& entries)
{
    UStringVector words;
    words.Add(UString(CommandOf(request)));
    UStringVector switches;
    NCommandLineParser::SplitCommandLine(UString(request.Switches ? request.Switches : L""), switches);
    words += switches;
    words.Add(UString(L"-t7z"));
    words.Add(UString(L"-sae"));
    const UStringVector excluded = EntriesOf(request.Exclude);
    FOR_VECTOR (i, excluded)
        words.Add(ExcludeSwitch(excluded[i]));
    words.Add(UString(L"--"));
    words.Add(UString(request.Archive));
    words += entries;
    return words;
}

// Modes that need a console or other files than the archive are refused.
void RequireLibraryMode(const CArcCmdLineOptions& options)
{
    const CUpdateOptions& update = options.UpdateOptions;
    if (options.StdInMode || options.StdOutMode || update.StdInMode || update.StdOutMode || update.SfxMode ||
        update.EMailMode || !update.VolumesSizes.IsEmpty() || !options.Command.IsFromUpdateGroup())
        throw ArchiveFailure(kArchiveErrorBadSwitches);
}

void ParseCommandLine(const UpdateRequest& request, const UStringVector& entries, CArcCmdLineOptions& options)
{
    try {
        CArcCmdLineParser parser;
        parser.Parse1(CommandLineOf(request, entries), options);
        parser.Parse2(options);
    } catch (const CArcCmdLineException&) {
        throw ArchiveFailure(kArchiveErrorBadSwitches);
    }
    RequireLibraryMode(options);
    if (request.Update == kUpdateFreshen && !request.Deleting)
        options.UpdateOptions.Commands[0].ActionSet = NUpdateArchive::k_ActionSet_Fresh;
}

// Whether the censor selects the member, as 7-Zip's update decides it.
bool Selects(const NWildcard::CCensor& censor, const CReadArcItem& member)
{
    FOR_VECTOR (i, censor.Pairs)
        if (CensorNode_CheckPath(censor.Pairs[i].Head, member))
            return true;
    return false;
}

// 7-Zip deletes what the entries select and passes over an entry that
// selects no member: every entry must select one, or nothing is deleted.
void RequireSelectedMembers(const UpdateRequest& request, PasswordSource& password)
{
    CArchiveLink link;
    OpenArchiveLink(UString(request.Archive), password, link);
    const CArc& arc = link.Arcs.Back();
    UInt32 count = 0;
    Check(arc.Archive->GetNumberOfItems(&count));
    CObjectVector<CReadArcItem> members;
    for (UInt32 i = 0; i < count; ++i)
        Check(arc.GetItem(i, members.AddNew()));
    const UStringVector entries = EntriesOf(request.Entries);
    FOR_VECTOR (e, entries) {
        UStringVector one;
        one.Add(entries[e]);
        CArcCmdLineOptions options;
        ParseCommandLine(request, one, options);
        options.Censor.AddPathsToCensor(options.UpdateOptions.PathMode);  // as the update does
        bool found = false;
        for (unsigned m = 0; m < members.Size() && !found; ++m)
            found = Selects(options.Censor, members[m]);
        if (!found)
            throw ArchiveFailure(kArchiveErrorMemberNotFound);
    }
}

uint32_t UpdateFailureCode(HRESULT result, const UpdateCallback& callback, const CUpdateErrorInfo& error)
{
    if (result == E_OUTOFMEMORY)
        return kArchiveErrorOutOfMemory;
    if (callback.Failure() != kArchiveErrorNone)
        return callback.Failure();
    if (result == E_ABORT)
        return kArchiveErrorCancelled;
    if (result == E_INVALIDARG)  // 7-Zip refused a method or property of the switches
        return kArchiveErrorBadSwitches;
    if (error.ThereIsError())
        return kArchiveErrorCannotWrite;
    return ErrorFromResult(result);
}

}  // namespace

void RunUpdate(const UpdateRequest& request, PasswordSource& password)
{
    if (!request.Archive || !*request.Archive)
        throw ArchiveFailure(kArchiveErrorInvalidArgument);
    // 7-Zip's delete makes an empty archive where there was none: deleting
    // from a missing archive is a failure that leaves nothing behind.
    if (request.Deleting) {
        RequireArchiveFile(UString(request.Archive));
        RequireSelectedMembers(request, password);
    }
    CArcCmdLineOptions options;
    ParseCommandLine(request, EntriesOf(request.Entries), options);
    if (password.Get().IsEmpty() && options.PasswordEnabled && !options.Password.IsEmpty())
        password = PasswordSource(options.Password.Ptr(), nullptr);
    CObjectVector<COpenType> types;
    if (!ParseOpenTypes(LinkedCodecs(), options.ArcType, types))
        throw ArchiveFailure(kArchiveErrorBadSwitches);
    UpdateCallback callback(password, request.Progress, request.Query);
    CUpdateErrorInfo error;
    const HRESULT result = UpdateArchive(&LinkedCodecs(), types, options.ArchiveName, options.Censor,
                                         options.UpdateOptions, error, &callback, &callback, true);
    if (result != S_OK || callback.Failure() != kArchiveErrorNone)
        throw ArchiveFailure(UpdateFailureCode(result, callback, error));
}

}  // namespace kf::zov

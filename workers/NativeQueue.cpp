#include "workers/NativeQueue.h"

#include "engine/core/PathText.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Wow64.h"
#include "engine/records/ProductCache.h"

#include <algorithm>
#include <iterator>

namespace kf {

namespace {

// How one item of an argument list is made from the line's parameters.
enum class TItem {
    Raw,           // parameter N as written
    Path,          // expanded as a path
    Vars,          // variables expanded
    PathHead,      // path of the part before the first "|"
    RawHead,       // the part before the first "|"
    TailOrFalse,   // the part after the first "|", "FALSE" when empty
    VarsBrackets,  // variables expanded after "[" and "]" became "$"
    IniFile,       // path(P1) + "\" + vars(P2)
    RegIsTen,      // "TRUE" when P1 is "10"
    RegRoot,       // head|tail with the per-user/all-users root "4" resolved
    RegType,       // "STRING", "INTEGER" or raw P7
};

struct TItemSpec {
    TItem Kind;
    int N;
};

struct TOperationArguments {
    std::wstring_view Operation;
    bool Pre;
    std::vector<TItemSpec> Items;
};

using enum TItem;

const TOperationArguments kArguments[] = {
    {L"Write Registry", false, {{RegIsTen, 1}, {RegRoot, 2}, {Path, 3}, {Path, 4}, {Path, 5}, {RegType, 6}}},
    {L"Install Files", true,
     {{Path, 3}, {Raw, 4}, {Raw, 5}, {Raw, 6}, {Raw, 7}, {Raw, 9}, {Raw, 10}, {Raw, 11}, {Raw, 12}}},
    {L"Create Folder", false, {{Path, 1}}},
    {L"Install Assembly", true, {{Path, 3}, {Raw, 2}}},
    {L"Install Service", true,
     {{Path, 2}, {Raw, 7}, {Raw, 8}, {Raw, 11}, {Raw, 12}, {Vars, 13}, {Vars, 14}, {Vars, 15}}},
    {L"Control Service", true, {{Path, 2}, {Raw, 3}, {Raw, 5}, {Raw, 4}}},
    {L"Configure Service", true, {{Raw, 5}, {Raw, 6}, {Raw, 7}, {Path, 8}}},
    {L"Configure Service Failure", true, {{Raw, 5}, {Raw, 6}}},
    {L"Delete Files", false, {{Path, 1}, {Vars, 2}}},
    {L"Set Environment", false, {{Vars, 1}, {Vars, 2}, {Raw, 3}, {Raw, 4}, {Raw, 5}, {Raw, 6}}},
    {L"Edit INI File", false, {{IniFile, 1}, {Vars, 4}, {Vars, 5}, {Vars, 6}, {Vars, 3}}},
    {L"Create ODBC DSN", false, {{Vars, 1}, {Vars, 2}, {Raw, 3}, {VarsBrackets, 4}}},
    {L"Copy/Move Local Files", false, {{Path, 1}, {Vars, 2}, {Path, 3}, {Raw, 5}, {TailOrFalse, 6}, {Path, 4}}},
    {L"Create Shortcut", true, {{PathHead, 7}, {RawHead, 8}, {RawHead, 9}}},
    {L"Create File Type", true, {{Raw, 6}, {Raw, 7}}},
    {L"Install ODBC Driver", true, {{Vars, 1}, {Path, 4}, {VarsBrackets, 6}}},
    {L"Register Assembly", false, {{Path, 1}, {Vars, 2}, {Raw, 3}, {Path, 4}}},
    {L"Generate Native Images", false, {{Path, 1}, {Vars, 2}}},
    {L"Run .NET Installer Class", false, {{Path, 1}, {Vars, 2}}},
};

const std::pair<std::wstring_view, uint64_t> kWeights[] = {
    {L"Write Registry", 512},     {L"Control Service", 2097152}, {L"Configure Service", 10240},
    {L"Configure Service Failure", 25600}, {L"Create Shortcut", 10240}, {L"Create File Type", 5120},
    {L"Create Folder", 1024},     {L"Delete Files", 102400},     {L"Set Environment", 1024},
    {L"Edit INI File", 10240},    {L"Create ODBC DSN", 5120},
};

class TLineParameters {
public:
    TLineParameters(const ListSet& lists, const TTextList& keys, int lineIndex)
        : lists_(lists), key_(lineIndex >= 1 && size_t(lineIndex) <= keys.Count() ? keys.At(lineIndex - 1) : L"") {}
    std::wstring Raw(int n) const { return LookupScriptParameter(lists_, key_, n); }

private:
    const ListSet& lists_;
    std::wstring key_;
};

std::wstring Head(std::wstring_view text) { return SplitAtSeparator(text, L"|").first; }
std::wstring Tail(std::wstring_view text) { return SplitAtSeparator(text, L"|").second; }

std::wstring RegistryRoot(const std::wstring& p2) {
    std::wstring head = Head(p2);
    if (head == L"4") head = IsAllUsersProduct() ? L"2" : L"1";
    return head + L"|" + Tail(p2);
}

std::wstring MakeItem(const TLineParameters& line, TItemSpec spec) {
    std::wstring p = line.Raw(spec.N);
    switch (spec.Kind) {
        case Raw: return p;
        case Path: return ExpandScriptPath(p);
        case Vars: return ExpandScriptVariables(p);
        case PathHead: return ExpandScriptPath(Head(p));
        case RawHead: return Head(p);
        case TailOrFalse: return Tail(p).empty() ? L"FALSE" : Tail(p);
        case VarsBrackets: return ExpandBracketedVariables(p);
        case IniFile: return IncludeTrailingBackslash(ExpandScriptPath(p)) + ExpandScriptVariables(line.Raw(2));
        case RegIsTen: return p == L"10" ? L"TRUE" : L"FALSE";
        case RegRoot: return RegistryRoot(p);
        case RegType:
            if (IsTrueText(p)) return L"STRING";
            return IsTrueText(line.Raw(7)) ? L"INTEGER" : line.Raw(7);
    }
    return {};
}

uint64_t CopySourceBytes(std::wstring_view arguments) {
    auto items = FromCommaText(arguments);
    items.resize(std::max<size_t>(items.size(), 5));
    DisableWow64Redirection(false);
    uint64_t total = 0;
    for (const auto& file : CollectFilesByMask(IncludeTrailingBackslash(items[0]) + items[1], IsTrueText(items[4])))
        total += GetFileSize64(file);
    RevertWow64Redirection(false);
    return total;
}

}  // namespace

TNativeQueue& NativeQueue() {
    static TNativeQueue queue;
    return queue;
}

std::wstring BuildNativeArguments(std::wstring_view operation, const ListSet& lists, const TTextList& keys,
                                  int lineIndex) {
    auto found = std::find_if(std::begin(kArguments), std::end(kArguments),
                              [&](const auto& entry) { return entry.Operation == operation; });
    if (found == std::end(kArguments)) return {};
    std::vector<std::wstring> items;
    if (found->Pre) items = NativeQueue().PreArguments;
    TLineParameters line(lists, keys, lineIndex);
    for (const auto& spec : found->Items) items.push_back(MakeItem(line, spec));
    return ToCommaText(items);
}

uint64_t NativeQueueWeightOf(std::wstring_view operation, std::wstring_view arguments) {
    if (operation == L"Copy/Move Local Files") return CopySourceBytes(arguments);
    for (const auto& [name, weight] : kWeights)
        if (name == operation) return weight;
    return 0;
}

void QueueNativeOperation(std::wstring_view operation, const ListSet& lists, const TTextList& keys, int lineIndex) {
    std::wstring arguments = BuildNativeArguments(operation, lists, keys, lineIndex);
    TNativeQueue& queue = NativeQueue();
    queue.Entries.emplace_back(operation);
    queue.Entries.push_back(IntToText(lineIndex));
    queue.Entries.push_back(arguments);
    queue.Entries.push_back(GetSetupPlatform());
    queue.Weight += NativeQueueWeightOf(operation, arguments);
}

}  // namespace kf

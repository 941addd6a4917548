#include "engine/startup/SetupCommandLine.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Text.h"
#include "engine/platform/DataProtection.h"

namespace kf {
namespace {

constexpr std::wstring_view kSealedSwitch = L"/sealed=";

bool IsSwitch(std::wstring_view argument, std::initializer_list<std::wstring_view> names) {
    if (argument.empty() || (argument[0] != L'/' && argument[0] != L'-')) return false;
    for (std::wstring_view name : names) {
        if (SameText(argument.substr(1), name)) return true;
    }
    return false;
}

// A value switch ("/g=", "-l=", ...) matched at the start of the lower-cased
// argument; only the first argument that carries it sets it.
void TakeValueSwitch(const std::wstring& lowered, std::initializer_list<std::wstring_view> prefixes,
                     std::wstring& value, bool& taken) {
    if (taken) return;
    for (std::wstring_view prefix : prefixes) {
        if (lowered.starts_with(prefix)) {
            value = lowered.substr(prefix.size());
            taken = true;
            return;
        }
    }
}

void TakeOverride(const std::wstring& argument, wchar_t separator, std::vector<std::wstring>& list) {
    size_t at = argument.find(separator);
    if (at == std::wstring::npos) return;
    list.push_back(UpperCase(argument.substr(0, at)));
    list.push_back(argument.substr(at + 1));
}

}  // namespace

TCommandLineOptions ParseCommandLineArguments(const std::vector<std::wstring>& arguments) {
    TCommandLineOptions options;
    bool traceTaken = false, gpoTaken = false, sfxTaken = false, patchTaken = false;
    for (const std::wstring& argument : arguments) {
        if (IsSwitch(argument, {L"s", L"qn"})) options.Silent = true;
        if (IsSwitch(argument, {L"update", L"updatesetup"})) options.UpdateMode = true;
        if (SameText(argument, kResumedCopySwitch)) options.ResumedCopy = true;
        std::wstring lowered = LowerCase(argument);
        TakeValueSwitch(lowered, {L"/g="}, options.GpoValue, gpoTaken);
        TakeValueSwitch(lowered, {L"/m="}, options.SfxValue, sfxTaken);
        TakeValueSwitch(lowered, {L"/l=", L"-l="}, options.TraceFile, traceTaken);
        TakeValueSwitch(lowered, {L"/p=", L"-p="}, options.PatchSource, patchTaken);
        if (argument.empty() || argument[0] == L'/' || argument[0] == L'-') continue;
        TakeOverride(argument, L'=', options.Overrides);
        TakeOverride(argument, L':', options.OverridesEx);
    }
    return options;
}

std::wstring CommandLineTail(std::wstring_view rawCommandLine) {
    if (rawCommandLine.starts_with(L'"')) {
        size_t closing = rawCommandLine.find(L'"', 1);
        if (closing == std::wstring_view::npos) return {};
        size_t start = closing + 2;
        return start < rawCommandLine.size() ? std::wstring(rawCommandLine.substr(start)) : std::wstring();
    }
    size_t space = rawCommandLine.find(L' ');
    if (space == std::wstring_view::npos) return {};
    return std::wstring(rawCommandLine.substr(space + 1));
}

std::optional<std::wstring> SealedArgument(std::wstring_view argument) {
    std::optional<std::wstring> sealed = SealForUser(argument);
    if (sealed) sealed->insert(0, kSealedSwitch);
    return sealed;
}

std::wstring OpenSealedArguments(std::wstring_view commandLine, bool& allOpened) {
    allOpened = true;
    return ReplaceArguments(commandLine, [&](std::wstring_view raw, const std::wstring& argument) {
        if (!StartsWithText(argument, kSealedSwitch)) return std::wstring(raw);
        std::optional<std::wstring> opened = OpenSealed(std::wstring_view(argument).substr(kSealedSwitch.size()));
        allOpened = allOpened && opened.has_value();
        return opened ? *opened : std::wstring(raw);
    });
}

}  // namespace kf

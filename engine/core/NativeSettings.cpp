#include "engine/core/NativeSettings.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"

namespace kf {

std::atomic<bool> ApplyInstallCalled{false};
std::atomic<bool> RunInstallCommitted{false};

namespace {

bool VariableIs(std::wstring_view name, std::wstring_view word) { return SameText(GetScriptVariable(name), word); }

}  // namespace

bool IsNativeEngine() { return VariableIs(L"NATIVE_ENGINE", L"TRUE"); }
bool IsDelayUntilApplyChanges() { return VariableIs(L"DELAYUNTIL_APPLYCHANGES", L"TRUE"); }

TNativeOverwriteMode GetNativeOverwriteMode() {
    TNativeOverwriteMode mode;
    mode.Older = VariableIs(L"NATIVE_OVERWRITE_OLDER", L"TRUE");
    std::wstring value = GetScriptVariable(L"NATIVE_OVERWRITE");
    if (SameText(value, L"ALWAYS")) {
        mode.Always = true;
    } else if (SameText(value, L"NEVER")) {
        mode.Never = true;
    } else {
        mode.Prompt = true;
    }
    return mode;
}

TNativeErrorMode GetNativeErrorMode() {
    TNativeErrorMode mode;
    std::wstring value = GetScriptVariable(L"NATIVE_ERROR");
    if (SameText(value, L"ABORT")) {
        mode.Abort = true;
    } else if (SameText(value, L"RETRY")) {
        mode.Retry = true;
    } else if (SameText(value, L"IGNORE")) {
        mode.Ignore = true;
    } else {
        mode.Prompt = true;
    }
    return mode;
}

bool IsNativeRollbackEnabled() { return !VariableIs(L"NATIVE_ROLLBACK", L"FALSE") && !RunInstallCommitted; }

std::vector<std::wstring>& DeferredCommandList() {
    static std::vector<std::wstring> list;
    return list;
}

void AddDeferredCommandLine(std::wstring_view text) { DeferredCommandList().push_back(CrlfToNewlineTokens(text)); }

std::optional<TMsiStringPairs>& PendingMsiStringPairs() {
    static std::optional<TMsiStringPairs> pairs;
    return pairs;
}

void AddMsiStringPair(std::wstring_view name, std::wstring_view value) {
    auto& pairs = PendingMsiStringPairs();
    if (!pairs) pairs.emplace();
    pairs->Names.emplace_back(name);
    pairs->Values.push_back(CrlfToNewlineTokens(value));
}

std::vector<TMsiNameTriple>& ShortcutUpdateList() {
    static std::vector<TMsiNameTriple> list;
    return list;
}

std::vector<TMsiNameTriple>& ProgIdUpdateList() {
    static std::vector<TMsiNameTriple> list;
    return list;
}

}  // namespace kf

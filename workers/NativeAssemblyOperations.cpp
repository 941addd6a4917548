// "Install Assembly": the assemblies of a payload header copied into a
// folder, or installed into the global assembly cache with the product
// code as the install reference.
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/LibFusion.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"
#include "workers/Wow64Scope.h"

namespace kf {

namespace {

bool CopyAssembly(TNativeThread& thread, const std::wstring& source, const std::wstring& folder) {
    const std::wstring target = IncludeTrailingBackslash(folder) + ExtractFileName(source);
    bool copied = false;
    if (!thread.AddNativeProgress(target, 0) || !CopyPayloadFile(thread, source, target, copied, true)) return false;
    if (copied) OperationLine(target);
    return true;
}

// A failed installation goes through the error policy like any other
// failed change; false on an abort.
bool InstallIntoCache(TNativeThread& thread, const std::wstring& source, const std::wstring& name) {
    const std::wstring object = L"GAC: " + name;
    if (!thread.AddNativeProgress(object, 0)) return false;
    TAssemblyCacheInfo cache;
    if (!thread.AddNativeProgress(object, static_cast<long long>(GetFileSize64(source)))) return false;
    const bool force = SameText(GetScriptVariable(L"NATIVE_OVERWRITE_OLDER"), L"TRUE");
    bool abort = false;
    HRESULT result = S_OK;
    auto install = [&] {
        result = cache.InstallAssembly(source, Engine().Script.ProductCode, force);
        return SUCCEEDED(result) ? DWORD(0) : static_cast<DWORD>(result);
    };
    // The undo entry comes first: a run given up while the assembly goes in
    // still takes the product's reference off it.
    WriteNativeLogEntry(L"Install Assembly", name);
    if (!thread.RetryLoop(object + L"\r\r" + source, install, abort)) {
        RemoveLastNativeLogEntry();
        return !abort;
    }
    OperationLine(object);
    return true;
}

}  // namespace

// Items: payload header (pairs of file path and assembly name), target
// folder, into the cache.
bool NativeInstallAssembly(TNativeThread& thread, const TNativeItems& items) {
    thread.CountCopiedBytes = true;
    TForcedWow64Off redirection;
    const bool intoCache = IsTrueText(Item(items, 2));
    for (const auto& [path, name] : NativeHeaderFiles(Item(items, 0))) {
        const std::wstring source = NativeSourceFolder() + path;
        if (!(intoCache ? InstallIntoCache(thread, source, name) : CopyAssembly(thread, source, Item(items, 1))))
            return false;
    }
    return true;
}

}  // namespace kf

// Installs every file of a folder for bench/native_install.sh, in one of
// three ways: "engine" (the native engine's "Install Files" from that
// folder as the setup's own extracted media of a web build that keeps none,
// which it moves into place, each file with its folder's access list),
// "engine-copy" (the same with "NATIVE_HARDLINK" off, so every file is
// copied), "engine-traced" (engine-copy with the trace file on, in the
// cache folder) and "copy" (a plain CopyFileW of each file); or removes what
// an engine install put there ("uninstall", the engine's replay of its undo
// record). Exit code 0 on success.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextList.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateStaging.h"
#include "engine/records/NativeLog.h"
#include "engine/records/UndoRecordPlace.h"
#include "workers/NativeQueue.h"
#include "workers/NativeSpooler.h"
#include "workers/NativeThread.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace kf;

// Each file below Source as its path relative to Source.
std::vector<std::wstring> RelativeFiles(const std::wstring& source) {
    std::vector<std::wstring> files;
    for (const auto& file : FindFilesByMask(source + L"*", true)) files.push_back(file.substr(source.size()));
    return files;
}

bool PlainCopy(const std::wstring& source, const std::wstring& target) {
    for (const auto& file : RelativeFiles(source)) {
        std::wstring to = target + file;
        ForceDirectoriesLongPath(ExtractFilePath(to));
        if (!CopyFileW((source + file).c_str(), to.c_str(), FALSE)) return false;
    }
    return true;
}

// The product both modes of the engine work on: its undo record lies in Cache.
void UseBenchProduct(const std::wstring& source, const std::wstring& cache) {
    SetSilent(true);
    Engine().Script.ProductCode = L"{KF-BENCH}";
    Engine().Script.RevisionCode = L"BENCH";
    SetScriptVariable(L"NATIVE_ENGINE", L"TRUE", L"bench");
    SetScriptVariable(L"OVERRIDECACHE", cache, L"bench");
    SetScriptVariable(L"DATADIR", source, L"bench");
    // As a script run: each undo entry reaches the record before its change.
    UndoRecordPlace().StartRun();
}

// Replays the undo record an "engine" or "engine-copy" run left in Cache.
bool EngineUninstall(const std::wstring& source, const std::wstring& cache) {
    UseBenchProduct(source, cache);
    return RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0) && NativeResult == 1;
}

bool EngineInstall(const std::wstring& source, const std::wstring& target, const std::wstring& cache, bool links) {
    UseBenchProduct(source, cache);
    SetScriptVariable(L"NATIVE_HARDLINK", links ? L"TRUE" : L"FALSE", L"bench");
    TTextList& headers = Engine().Script.PayloadHeaders;
    headers.Add(L"B");
    headers.Add(L"NEWHEADER");
    for (const auto& file : RelativeFiles(source)) {
        if (links) AddPrivateStagingFile(source + file);
        headers.Add(file);
        headers.Add(ExcludeTrailingBackslash(ExtractFilePath(file)));
    }
    // One script line of 15 parameters: "Install Files" into Target (its third).
    TTextList store(true), keys;
    store.Add(L"L1");
    for (int param = 1; param <= 15; ++param) store.Add(param == 3 ? target : L"");
    keys.Add(L"L1");
    NativeQueue().PreArguments = {L"B"};
    if (!RunNativeSpooler(L"Install Files", {&store}, &keys, false, 1) || NativeResult != 1) return false;
    UndoRecordPlace().Append();
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        fputs("usage: native_install_bench engine|engine-copy|engine-traced|copy|uninstall SOURCE TARGET CACHE\n", stderr);
        return 2;
    }
    std::wstring mode = argv[1];
    std::wstring source = IncludeTrailingBackslash(argv[2]), target = IncludeTrailingBackslash(argv[3]);
    try {
        std::wstring cache = IncludeTrailingBackslash(argv[4]);
        if (mode == L"engine-traced") {
            ForceDirectoriesLongPath(cache);
            Trace().SetFileName(cache + L"trace.log");
        }
        bool done = mode == L"copy"        ? PlainCopy(source, target)
                    : mode == L"uninstall" ? EngineUninstall(source, cache)
                                           : EngineInstall(source, target, cache, mode == L"engine");
        if (!done) fprintf(stderr, "install failed (%s)\n", WideToUtf8(NativeErrorText()).c_str());
        return done ? 0 : 1;
    } catch (const EEngineError& error) {
        fprintf(stderr, "install failed: %s\n", WideToUtf8(error.Message()).c_str());
        return 1;
    }
}

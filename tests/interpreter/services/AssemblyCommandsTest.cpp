// "Install Assembly" from scripts: assemblies copied into a folder, or
// installed into the global assembly cache through a recording cache (Wine
// has none), with the product as install reference; the rollback removes
// them again. Without a framework the installation fails through the
// error policy.
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/LibFusion.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kf::test {
namespace {

// What the cache was asked; every call answers Result.
class TRecordingCache : public IAssemblyCache {
public:
    struct TCall {
        std::wstring Kind, Target, Identifier, Data;
        DWORD Flags = 0;
        bool Referenced = false, OpaqueScheme = false;
    };
    std::vector<TCall> Calls;
    HRESULT Result = S_OK;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE UninstallAssembly(DWORD flags, LPCWSTR name, LPCFUSION_INSTALL_REFERENCE reference,
                                                ULONG*) override {
        return Record(L"uninstall", flags, name, reference);
    }
    HRESULT STDMETHODCALLTYPE QueryAssemblyInfo(DWORD, LPCWSTR, ASSEMBLY_INFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateAssemblyCacheItem(DWORD, PVOID, IAssemblyCacheItem**, LPCWSTR) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateAssemblyScavenger(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InstallAssembly(DWORD flags, LPCWSTR path, LPCFUSION_INSTALL_REFERENCE reference) override {
        return Record(L"install", flags, path, reference);
    }

private:
    HRESULT Record(const wchar_t* kind, DWORD flags, LPCWSTR target, LPCFUSION_INSTALL_REFERENCE reference) {
        TCall call{kind, target, L"", L"", flags, reference != nullptr};
        if (reference) {
            constexpr GUID kOpaque = {0x2ec93463, 0xb0c3, 0x45e1, {0x83, 0x64, 0x32, 0x7e, 0x96, 0xae, 0xa8, 0x56}};
            call.OpaqueScheme = IsEqualGUID(reference->guidScheme, kOpaque) && reference->cbSize == sizeof *reference;
            call.Identifier = reference->szIdentifier;
            call.Data = reference->szNonCannonicalData;
        }
        Calls.push_back(call);
        return Result;
    }
};

TRecordingCache recordingCache;

HRESULT WINAPI CreateRecordingCache(IAssemblyCache** cache, DWORD) {
    *cache = &recordingCache;
    return S_OK;
}

class AssemblyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir / L"data\\";
        ForceDirectoriesLongPath(data + L"bin");
        WriteBytes(data + L"bin\\Kf.Lib.dll", "assembly");
        logBase = dir / L"logs\\P";
        ForceDirectoriesLongPath(dir / L"logs");
        ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
        PendingNativeLog().Clear();
        recordingCache.Calls.clear();
        recordingCache.Result = S_OK;
        SetSilent(true);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-ASSEMBLY-PRODUCT}";
            for (const wchar_t* line : {L"A1", L"NEWHEADER", L"bin\\Kf.Lib.dll", L"Kf.Lib, Version=1.0.0.0"})
                values.PayloadHeaders.Add(line);
            for (int line = 0; line < 12; ++line) {
                values.CommandHeaders.Add(L"A1");
                values.CommandHeaders.Add(std::to_wstring(line));
            }
        };
    }
    void TearDown() override {
        SetCreateAssemblyCache(nullptr);
        SetSilent(false);
        PendingNativeLog().Clear();
    }
    // Parameters: not used, into the cache (flag), target folder.
    std::vector<TLine> Lines(const wchar_t* intoCache, const wchar_t* errors = L"ABORT") const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"NATIVE_ERROR", errors}},
                {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                {L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"true"}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Install Assembly", {L"", intoCache, dir / L"app"}},
                {L"Set Variable", {L"AFTER", L"reached"}}};
    }
    static TLine Failing() { return {L"Write Registry", {L"", L"7", L"Software\\Kf", L"Bad", L"x", L"TRUE", L""}}; }

    TempDir dir;
    std::wstring data, logBase;
    TScriptRunner runner;
};

TEST_F(AssemblyCommandsTest, TheCacheInstallsWithTheProductAsReferenceAndTheRollbackRemoves) {
    SetCreateAssemblyCache(CreateRecordingCache);
    std::vector<TLine> lines = Lines(L"TRUE");
    lines.push_back(Failing());
    runner.RunLines(lines);

    ASSERT_EQ(recordingCache.Calls.size(), 2u);
    const auto& install = recordingCache.Calls[0];
    EXPECT_EQ(install.Kind, L"install");
    EXPECT_EQ(install.Target, data + L"bin\\Kf.Lib.dll");
    EXPECT_EQ(install.Flags, DWORD(IASSEMBLYCACHE_INSTALL_FLAG_FORCE_REFRESH));  // "NATIVE_OVERWRITE_OLDER" in any case
    const auto& uninstall = recordingCache.Calls[1];
    EXPECT_EQ(uninstall.Kind, L"uninstall");
    EXPECT_EQ(uninstall.Target, L"Kf.Lib, Version=1.0.0.0");
    for (const auto& call : recordingCache.Calls) {
        EXPECT_TRUE(call.Referenced && call.OpaqueScheme) << call.Kind;
        EXPECT_EQ(call.Identifier, L"{KF-ASSEMBLY-PRODUCT}");
        EXPECT_EQ(call.Data, L"Kestrelforge");
    }
    EXPECT_FALSE(IsExistingFile(dir / L"app\\Kf.Lib.dll"));
}

TEST_F(AssemblyCommandsTest, OutsideTheCacheTheAssemblyIsCopiedAndRolledBack) {
    std::vector<TLine> lines = Lines(L"FALSE");
    lines.push_back({L"Does File/Folder Exist", {L"COPIED", dir / L"app\\Kf.Lib.dll"}});
    lines.push_back(Failing());
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"COPIED"), L"TRUE");
    EXPECT_FALSE(IsExistingFile(dir / L"app\\Kf.Lib.dll"));
}

// Wine has no .NET Framework, and a cache can refuse an assembly: either
// way the installation fails through the error policy and leaves nothing
// to remove.
TEST_F(AssemblyCommandsTest, AFailedInstallationIsAnError) {
    for (bool recording : {false, true}) {
        recordingCache.Calls.clear();
        recordingCache.Result = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        SetCreateAssemblyCache(recording ? CreateRecordingCache : nullptr);
        runner.RunLines(Lines(L"TRUE", L"IGNORE"));
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
        EXPECT_TRUE(runner.TraceHas(L"GAC: Kf.Lib, Version=1.0.0.0")) << recording;
        EXPECT_FALSE(runner.TraceHas(L"< GAC: Kf.Lib")) << recording;
        EXPECT_EQ(recordingCache.Calls.size(), recording ? 1u : 0u);
    }
}

}  // namespace
}  // namespace kf::test

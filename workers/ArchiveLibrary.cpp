#include "workers/ArchiveLibrary.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/platform/SystemLibrary.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace kf {

namespace {

std::atomic<const ArchiveLibrary*> fakeLibrary{nullptr};

std::wstring LibraryPath()
{
    const std::wstring path = CommandLineParam(0);
    if (path.empty())
        throw EEngineError(L"The archive library cannot be located");
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"zov.lib";
}

template <class Function>
void Bind(HMODULE module, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function)
        throw EEngineError(L"The archive library lacks the function " +
                           std::wstring(name, name + strlen(name)));
}

ArchiveLibrary LoadRealLibrary()
{
    const std::wstring path = LibraryPath();
    // Kept loaded for the life of the process, as an import would be.
    HMODULE module = LoadLibraryAtPath(path);
    if (!module)
        throw EEngineError(L"The archive library cannot be loaded: " + path);
    ArchiveLibrary library{};
    Bind(module, "CreateArchive", library.CreateArchive);
    Bind(module, "ExtractArchive", library.ExtractArchive);
    Bind(module, "TestArchive", library.TestArchive);
    Bind(module, "DeleteFromArchive", library.DeleteFromArchive);
    Bind(module, "OpenListArchive", library.OpenListArchive);
    Bind(module, "CloseListArchive", library.CloseListArchive);
    Bind(module, "GetLastArchiveError", library.GetLastArchiveError);
    Bind(module, "Set7zipDllDirectory", library.Set7zipDllDirectory);
    return library;
}

const ArchiveLibrary& RealLibrary()
{
    static std::mutex lock;
    static ArchiveLibrary library{};
    static bool loaded = false;
    std::lock_guard guard(lock);
    if (!loaded) {
        library = LoadRealLibrary();
        loaded = true;
    }
    return library;
}

}  // namespace

const ArchiveLibrary& TheArchiveLibrary()
{
    const ArchiveLibrary* fake = fakeLibrary.load();
    return fake ? *fake : RealLibrary();
}

void UseArchiveLibrary(const ArchiveLibrary* fake) { fakeLibrary.store(fake); }

}  // namespace kf

#pragma once
// Removing the .NET assemblies of a Windows Installer package with the
// global assembly cache utility (gacutil) that the engine carries in its
// resources, written into the support folder before use, or through the
// system's assembly cache itself.
#include <string>
#include <vector>

namespace kf {

// The framework 4.0 utility with its configuration file and resource
// library; the path of "mgacy.exe". Raises EEngineError when the engine does
// not carry it (files already written stay).
std::wstring ExtractPrimaryGacTool();
// The framework 2.0 utility with its configuration file; the path of "mgac.exe".
std::wstring ExtractFallbackGacTool();

struct TMsiAssembly {
    std::wstring Name, Version;
};
// The assemblies of the package's MsiAssembly table with the "Name" and
// "Version" of each in MsiAssemblyName; empty when the package cannot be
// read, has no such table, or its names and versions do not pair up.
std::vector<TMsiAssembly> ReadMsiAssemblies(const std::wstring& packagePath);
// Runs Tool "/u" with each assembly's name and version, hidden, in the
// tool's folder, one after the other: the last exit code (-1 when the tool
// did not start; 0 when nothing ran).
long RemoveAssembliesWithGacTool(const std::vector<TMsiAssembly>& assemblies, const std::wstring& tool);
// Takes each assembly out of the global assembly cache through the system's
// cache interface, without an install reference, as the utility's "/u"
// does: for each assembly that stays there, its identity and why. None
// when every one went or was not there.
std::vector<std::wstring> RemoveAssembliesFromCache(const std::vector<TMsiAssembly>& assemblies);

}  // namespace kf

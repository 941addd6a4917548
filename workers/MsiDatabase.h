#pragma once
// Edits of a Windows Installer package before it runs, in place: the
// properties the script's install commands recorded, a new identity for a
// new instance of the product, the platform of the engine's 64-bit mode and
// the summary word count. Every value reaches the database as a query
// parameter, never as part of the query's text. A package that cannot be
// opened for writing runs as it was; one whose edits were made but cannot be
// committed is a failure of the run.
#include <windows.h>
#include <msi.h>

#include "workers/MsiCommandLine.h"
#include "workers/MsiSecrets.h"

#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TMsiNameTriple;

// "Transform Instance" asks for a new instance: the package's components
// get new identifiers once, and it gets the script's product and revision
// codes; TransformedPackage then names the package that was changed.
struct TMsiInstanceState {
    bool NewInstance = false;
    bool ComponentIdsRenewed = false;
    std::wstring TransformedPackage;
};
TMsiInstanceState& MsiInstance();

// What a run takes from its prepared package: what is secret in the run,
// and the recorded pairs that hold a secret, which the session gets on its
// command line instead of the package's Property table.
struct TPreparedPackage {
    TMsiSecrets Secrets;
    std::vector<TMsiSessionProperty> HiddenPairs;
};

// Prepares the package for a run in one direct open, committed only when
// something changed (a removal after its install writes nothing):
// WritePairs writes and then drops the pending pairs (PendingMsiStringPairs;
// a new instance's identity with them): a value's "$NEWLINE$" becomes CR LF
// and its "'" becomes "$QUOTE$", as the packages' custom actions read them,
// and the names of secret pairs join the package's "MsiHiddenProperties", so
// that Windows Installer does not log them. A pair that holds a secret
// (TMsiSecrets::IsSecret: the same the trace masks, a value the command
// line gave among them) is not written: the package copy outlives the run
// as the product's source, and Windows Installer caches its tables where
// other users may read them; the pair goes to HiddenPairs. The
// summary then takes the Platform ("Win32", "ia64" or "x64") and the word
// count. Secrets are the Variables (name, value, ...) and the package's
// hidden properties as they were before the edits. A commit that fails
// raises EEngineError naming the package and the system's error: the run
// would otherwise go on without the recorded values and identity.
TPreparedPackage PreparePackage(const std::wstring& packagePath, const std::vector<std::wstring>& variables,
                                bool writePairs, std::wstring_view platform);
// A removal runs a copy of the package its install edited, whose Property
// table lacks the pairs that install kept out of it: they held a secret,
// its session had them on the command line, and their names joined the
// package's "MsiHiddenProperties". Recorded (name, value, ...: the product
// cache's record of the install's lines) still holds them: each pair whose
// name the package at PackagePath lists as hidden becomes a pending pair
// again, which PreparePackage hands to this session the same way. A value
// the record masked is not handed on, nor one of a name this run recorded
// anew, whose own value stands.
void PendKeptBackPairs(const std::wstring& packagePath, const std::vector<std::wstring>& recorded);
// The commit call behind PreparePackage; the default is Windows
// Installer's. Tests replace it (null restores the real one).
using TMsiCommitCall = UINT(WINAPI*)(MSIHANDLE database);
void SetMsiCommitCall(TMsiCommitCall call);
// A value of the package's Property table; empty when it has none.
std::wstring ReadPackageProperty(const std::wstring& packagePath, std::wstring_view name);

// The advertised shortcuts of each triple's Directory key take its name and
// description.
void UpdateShortcutTable(const std::wstring& packagePath, const std::vector<TMsiNameTriple>& triples);
// Each triple's ProgId takes its description and then its new name; the
// rows that point at the ProgId (its extensions, classes and child ProgIds)
// follow the rename.
void UpdateProgIdTable(const std::wstring& packagePath, const std::vector<TMsiNameTriple>& triples);

// The template's platform part for the engine's platform (the part before
// the ";" of the summary's template); Matched when it already was.
std::wstring PlatformPartFor(std::wstring_view current, std::wstring_view platform, bool arm64, bool& matched);
// A component's attributes for the platform: 64-bit unless it is a 32-bit
// platform or the component is marked to keep its own bitness.
int ComponentAttributesFor(int attributes, std::wstring_view platform);

}  // namespace kf

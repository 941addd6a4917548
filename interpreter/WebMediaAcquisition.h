#pragma once
// Web media acquisition: a web build fetches the data of a web media block
// when a command first needs it. The offline block is copied from beside
// the setup; a web block is taken from a copy beside the setup or
// downloaded from its mirrors, checked (MediaCheck.h), and unpacked into
// the product cache from a copy checked again, where an empty file named
// like the revision code marks it complete. The archive stays beside it: a
// later run takes the block again from the archive, checked anew. The retry
// questions are asked on the main thread.
#include <string>

#include "interpreter/ScriptRun.h"

namespace kf {

// A block's archive is its name with this extension, in the data folder.
inline constexpr wchar_t kBlockArchiveExtension[] = L".7zip";

// The signer the build pins for its media and outside plug-ins (the value
// "vryntfx": the SHA-256 thumbprint of its certificate), or empty.
std::wstring ExpectedMediaSigner();
// The SHA-256 digest the compiled script records for the block Name (the
// setup value "sha256:" and Name), or empty.
std::wstring RecordedBlockDigest(const std::wstring& name);
// In a web build, the index of the first line of a web block that nothing
// would authenticate (no digest recorded for it, no signer pinned), with
// the block's name; -1 when every block the script uses can be. The offline
// block lies beside the setup and is not downloaded.
long long FindUnauthenticatedBlock(const TScriptRun& run, std::wstring& block);

// Main thread only. True when the block is in the data folder; a failure
// raises EEngineError with the message-table text that says what failed.
bool AcquireWebMediaBlock(const std::wstring& blockFolder, const TWebMediaDeclaration& media,
                          TDownloadSettings& settings);

// The acquisition of the current line's block, for the commands that need
// its files (in a web build, for a line of a block, unless an error was
// already reported). A failure is shown (unless silent) and then either
// rolls back and ends the run (false, LeaveLoop set) or sets
// "ABORTEDONERROR" and lets the command go on.
bool AcquireLineWebMedia(TScriptRun& run);

// The data folder of the run's own, in its private support folder, made
// when missing: where a product cache folder the run refuses gives way, so
// that nothing is read from that one.
std::wstring UseOwnMediaFolder();

// A new script run starts with no earlier media folder.
void ResetWebMediaAcquisition();

}  // namespace kf

#pragma once
// The worker that unpacks a web media block: it copies the block archive
// into a private staging folder and checks the copy (MediaCheck.h), so that
// what it extracts are the bytes it checked, whoever can change the archive
// where it lies; it extracts the copy there, moves each file the compiled script assigns
// to the block into its target subfolder, moves the rest of the tree under
// the target folder, and deletes the block archive unless told to keep it.
// Moving falls back to linking or copying, and plain paths to extended ones.
#include <windows.h>

#include <string>
#include <string_view>

#include "workers/MediaCheck.h"
#include "workers/WorkerThread.h"

namespace kf {

struct TExtractMediaInputs {
    HWND Window = nullptr;
    std::wstring Archive;       // the block archive
    std::wstring TargetFolder;  // with a trailing backslash
    std::wstring Password;
    std::wstring Caption;       // shown above the progress line
    bool KeepArchive = false;
    TMediaExpectation Expected;  // what authenticates the archive
};

struct TExtractMediaOutcome {
    bool Succeeded = false;
    bool ArchiveUnreadable = false;  // not an archive, or the wrong password
    std::wstring Refused;            // why the archive may not be used; empty when it may
    // Why the library did not unpack it (a member named to lie outside the
    // block's folder, or the library's error); empty when it did.
    std::wstring Failure;
};

// Main thread only; the creator clears the outcome before each start.
extern TExtractMediaInputs ExtractMediaInputs;
extern TExtractMediaOutcome ExtractMediaOutcome;

class TExtractMedia : public TWorkerThread {
public:
    TExtractMedia();
    // The staging folder the extraction made, empty if it made none.
    const std::wstring& StagingFolder() const { return staging_; }

protected:
    void Execute() override;
    void PublishResults() override;

private:
    enum class TWalk { Done, Failed, RetryCopying };
    bool RunExtraction();
    std::wstring CheckedCopy();
    TWalk PlaceAssignedFiles(const std::wstring& source);

    TExtractMediaInputs inputs_;
    TExtractMediaOutcome outcome_;
    bool copyMode_ = false;
    std::wstring staging_;
};

// Moves (Move) or links or copies every file below Source to the same place
// below Target, creating folders as needed; links and junctions inside Source
// are neither entered nor carried. After a move Source is removed. False at
// the first file that fails. The Long form puts "\\?\" before both paths of
// each move, link or copy.
bool MoveOrCopyFolderTree(std::wstring_view source, std::wstring_view target, bool move);
bool MoveOrCopyFolderTreeLong(std::wstring_view source, std::wstring_view target, bool move);

// Tests: Copier makes the archive's private copy in place of CopyFileW (a
// disk cannot be filled in a test); nullptr goes back to CopyFileW.
using TFileCopier = BOOL(WINAPI*)(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
void UsePrivateCopier(TFileCopier copier);

}  // namespace kf

#pragma once
// Extraction mode: the setup executable started with "OutOfProcessExtract"
// and a request file (OutOfProcessExtractRequest.h) only extracts that
// archive and answers in the request file. It creates no support folder,
// writes no trace line and shows nothing: the process that started it waits.
#include <string>

namespace kf {

enum : int {
    kExtractionDone = 0,       // the request file holds the error text, empty on success
    kExtractionNoRequest = 1,  // no request file (or one that cannot be read)
    kExtractionNoArchive = 2,  // the archive it names does not exist; the request is untouched
};

// The whole mode; the result is the process exit code.
int RunExtractionMode(const std::wstring& requestPath);

}  // namespace kf

#include "workers/ExtractionMode.h"

#include "engine/core/EngineError.h"
#include "engine/platform/LongPath.h"
#include "workers/ArchiveRequests.h"
#include "workers/OutOfProcessExtractRequest.h"

namespace kf {

int RunExtractionMode(const std::wstring& requestPath) {
    ExtractRequestFile request;
    try {
        if (requestPath.empty() || !ReadExtractRequest(requestPath, request)) return kExtractionNoRequest;
    } catch (const EEngineError&) {
        return kExtractionNoRequest;  // the parent reports a failed helper
    }
    if (!IsExistingFile(request.Archive)) return kExtractionNoArchive;
    std::wstring errorText;
    const ArchiveList* members = request.Members.empty() ? nullptr : &request.Members;
    ExtractArchiveFiles(request.Archive, request.Password, request.TargetFolder, request.ExtractOption,
                        request.OverwriteAll, errorText, members);
    WriteExtractResult(requestPath, errorText);
    return kExtractionDone;
}

}  // namespace kf

// Extracts one archive through the engine's archive request (and so through
// zov.lib), for bench/archive_extract.sh. Exit code 0 on success; the error
// text goes to standard error.
#include "engine/core/Text.h"
#include "workers/ArchiveRequests.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fputs("usage: zov_extract_bench ARCHIVE TARGET_FOLDER\n", stderr);
        return 2;
    }
    std::wstring error;
    if (kf::ExtractArchiveFiles(argv[1], L"", argv[2], true, true, error))
        return 0;
    fprintf(stderr, "%s\n", kf::WideToUtf8(error).c_str());
    return 1;
}

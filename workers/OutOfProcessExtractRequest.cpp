#include "workers/OutOfProcessExtractRequest.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/DataProtection.h"
#include "engine/platform/PrivateAccess.h"

#include <windows.h>

namespace kf {

namespace {

std::wstring ProtectPassword(const std::wstring& password)
{
    if (password.empty())
        return L"";
    std::optional<std::wstring> sealed = SealForUser(password);
    if (!sealed)
        throw EEngineError(L"The archive password cannot be protected for the extraction request");
    return *sealed;
}

std::wstring UnprotectPassword(const std::wstring& sealed)
{
    if (sealed.empty())
        return L"";
    std::optional<std::wstring> password = OpenSealed(sealed);
    if (!password)
        throw EEngineError(L"The archive password of the extraction request cannot be read");
    return *password;
}

}  // namespace

std::wstring ExtractRequestItemsPath(std::wstring_view path) { return std::wstring(path) + L"items"; }

// New files that the user's programs that are not elevated may neither
// change nor read: what the request names is extracted by the setup with
// its rights, and its password is sealed for the user alone.
void WriteExtractRequest(const std::wstring& path, const ExtractRequestFile& request)
{
    const std::vector<std::wstring> lines = {request.Archive, ProtectPassword(request.Password),
                                             request.TargetFolder, request.ExtractOption ? L"TRUE" : L"FALSE",
                                             request.OverwriteAll ? L"TRUE" : L"FALSE"};
    WriteSecretFile(path, JoinUtf8Lines(lines));
    WriteSecretFile(ExtractRequestItemsPath(path), JoinUtf8Lines(request.Members));
}

bool ReadExtractRequest(const std::wstring& path, ExtractRequestFile& request)
{
    std::vector<std::wstring> lines;
    if (!ReadUtf8Lines(path, lines))
        return false;
    if (lines.size() < 5)
        throw EEngineError(L"The extraction request is incomplete: " + path);
    std::vector<std::wstring> items;
    ReadUtf8Lines(ExtractRequestItemsPath(path), items);
    request = {lines[0], UnprotectPassword(lines[1]), lines[2], SameText(lines[3], L"TRUE"),
               SameText(lines[4], L"TRUE"), std::move(items)};
    return true;
}

void WriteExtractResult(const std::wstring& path, std::wstring_view errorText)
{
    WriteSecretFile(path, JoinUtf8Lines({std::wstring(errorText)}));
}

std::wstring ReadExtractResult(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    if (!ReadUtf8Lines(path, lines))
        return L"";
    return lines.empty() ? L"" : lines.front();
}

void DeleteExtractRequest(const std::wstring& path)
{
    DeleteFileW(path.c_str());
    DeleteFileW(ExtractRequestItemsPath(path).c_str());
}

}  // namespace kf

#include "engine/platform/PrivateAccess.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/TextFile.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/TrustedEntries.h"
#include "engine/platform/UserToken.h"

#include <sddl.h>

namespace kf {

namespace {

std::wstring SidText(const std::vector<BYTE>& sid) {
    wchar_t* text = nullptr;
    if (sid.empty() || !ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), &text)) return {};
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::wstring ProcessUserSidText() {
    std::wstring user = SidText(ProcessUserSid());
    if (user.empty()) throw EEngineError(L"The setup's user cannot be read from its access token");
    return user;
}

// A new file with the private descriptor, in place of one of that name
// (whose own list would otherwise stay): one that reappears meanwhile is not
// taken over.
UniqueHandle NewPrivateFile(const std::wstring& path, TSecurityDescriptor security = PrivateSecurity()) {
    DeleteFileW(path.c_str());
    return UniqueHandle(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, security.Attributes(), CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

std::wstring PrivateAccessSddl(std::wstring_view userSid, bool elevated, bool unreadable) {
    std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(userSid) + L")(A;OICI;FA;;;SY)";
    if (elevated) sddl += std::wstring(L"(A;OICI;FA;;;BA)S:(ML;OICI;") + (unreadable ? L"NWNR" : L"NW") + L";;;HI)";
    return sddl;
}

TSecurityDescriptor::TSecurityDescriptor(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        throw EEngineError(L"The access list \"" + sddl + L"\" cannot be built");
    descriptor_.Reset(descriptor);
    attributes_ = {sizeof(attributes_), descriptor, FALSE};
}

TSecurityDescriptor::~TSecurityDescriptor() {
    DWORD error = GetLastError();
    descriptor_.Reset();
    SetLastError(error);
}

TSecurityDescriptor PrivateSecurity() {
    return TSecurityDescriptor(PrivateAccessSddl(ProcessUserSidText(), IsProcessElevated()));
}

TSecurityDescriptor SecretFileSecurity() {
    return TSecurityDescriptor(PrivateAccessSddl(ProcessUserSidText(), IsProcessElevated(), true));
}

bool CreatePrivateFolder(const std::wstring& path) {
    TSecurityDescriptor security = PrivateSecurity();
    if (CreateDirectoryW(path.c_str(), security.Attributes())) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
    return CreateDirectoryW(ExtendedLengthPath(path).c_str(), security.Attributes()) != 0;
}

DWORD CheckPrivateFolder(const std::wstring& path) { return CheckPrivateFolder(path, ShutsOutUnelevated()); }

DWORD CheckPrivateFolder(const std::wstring& path, bool shutOutUnelevated) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
    UniqueHandle folder = OpenEntryItself(path, READ_CONTROL);
    if (!folder) return GetLastError();
    // A junction in its place, or one on the way there, leads elsewhere.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !IsSameEntryPath(ExpandFileName(ExcludeTrailingBackslash(path)), FinalPathOf(folder.Get())))
        return ERROR_REPARSE_ATTRIBUTE_CONFLICT;
    return CheckTrustedEntry(folder.Get(), shutOutUnelevated);
}

bool UsePrivateFolder(const std::wstring& path) {
    if (CreatePrivateFolder(path)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const DWORD error = CheckPrivateFolder(path);
    SetLastError(error);
    return error == ERROR_SUCCESS;
}

bool CreatePrivateFile(const std::wstring& path) { return NewPrivateFile(path).Valid(); }

bool CreateSecretFile(const std::wstring& path) { return NewPrivateFile(path, SecretFileSecurity()).Valid(); }

void WritePrivateFile(const std::wstring& path, std::string_view bytes) {
    WriteThroughNewFile(NewPrivateFile(path), path, bytes);
}

void WriteSecretFile(const std::wstring& path, std::string_view bytes) {
    WriteThroughNewFile(NewPrivateFile(path, SecretFileSecurity()), path, bytes);
}

void SaveSecretFile(const std::wstring& path, std::string_view bytes) {
    const std::wstring staged = path + L"." + NewGuidText() + L".new~";
    WriteSecretFile(staged, bytes);
    // A rename keeps the staged file's own list.
    if (MoveFileExW(staged.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
    const DWORD error = GetLastError();
    DeleteFileW(staged.c_str());
    throw EEngineError(SystemErrorText(error) + L"\r\r" + path);
}

}  // namespace kf

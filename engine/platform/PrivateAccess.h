#pragma once
// Access lists for what the engine writes and later reads or loads from
// outside its own folder's control: the support folder (its payload, script
// pages, language and plug-ins), the script copy and the extraction
// requests. They get a list of their own instead of the temporary folder's:
// full access for the setup's user, the system and, for an elevated setup,
// the administrators; nothing inherited. An elevated setup also labels them
// with its integrity level, so that the user's processes that are not
// elevated (which share the user) cannot change what it runs.
#include "engine/core/WinHandle.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

// That descriptor in the system's descriptor language for the user with
// the SID UserSid (text form); children of a folder inherit it. Unreadable:
// an elevated setup's label keeps the user's programs that are not elevated
// from reading too, for a file that holds the run's secrets.
std::wstring PrivateAccessSddl(std::wstring_view userSid, bool elevated, bool unreadable = false);

// A security descriptor built from its text form, ready for the creation
// calls. EEngineError when the text is refused.
class TSecurityDescriptor {
public:
    explicit TSecurityDescriptor(const std::wstring& sddl);
    TSecurityDescriptor(TSecurityDescriptor&&) = default;
    // Keeps the thread's last error: callers read the failure of the call
    // that used the descriptor.
    ~TSecurityDescriptor();
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    TLocalMemory descriptor_;
    SECURITY_ATTRIBUTES attributes_{};
};

// The private descriptor for this process's user and elevation.
TSecurityDescriptor PrivateSecurity();
// The same, unreadable for the user's programs that are not elevated: for
// a file that holds the run's secrets and that another process reads (the
// package's actions, a helper) or writes (Windows Installer's log).
TSecurityDescriptor SecretFileSecurity();

// Creates the folder with the private descriptor; false (with the system's
// error as the last error, 183 when it exists) otherwise.
bool CreatePrivateFolder(const std::wstring& path);
// Whether an existing folder may hold what an elevated setup later reads,
// runs or loads: a folder (no link in its place nor anywhere on its path)
// whose owner and every entry of whose access list that lets anyone write,
// delete or change permissions are the setup's user, the system, the
// installer service or the administrators; for an elevated setup it must
// also be kept from the user's programs that are not elevated (a high
// label, or owned by the administrators or the system with no write right
// for the user: TrustedEntries). 0 when it may; otherwise ERROR_DIRECTORY
// (not a folder), ERROR_REPARSE_ATTRIBUTE_CONFLICT (a link),
// ERROR_ACCESS_DENIED (others may change it) or the system's error.
DWORD CheckPrivateFolder(const std::wstring& path);
// The same with the rule for the user's programs that are not elevated
// applied or not, whatever this process is.
DWORD CheckPrivateFolder(const std::wstring& path, bool shutOutUnelevated);
// A folder that an elevated setup writes and later reads, runs or deletes
// from, in a place where others may create folders (the common application
// data): made with the private descriptor when missing; one that exists is
// used only when it passes CheckPrivateFolder. False when it may not be
// used (the last error says why).
bool UsePrivateFolder(const std::wstring& path);
// Creates an empty file with the private descriptor, in place of a file of
// that name (whose own list would otherwise stay); false when it cannot.
bool CreatePrivateFile(const std::wstring& path);
// The same with the secret file's descriptor.
bool CreateSecretFile(const std::wstring& path);
// Bytes as a new file with the private descriptor, in place of a file of
// that name. Raises EEngineError, and leaves no file, when it cannot.
void WritePrivateFile(const std::wstring& path, std::string_view bytes);
// The same with the secret file's descriptor.
void WriteSecretFile(const std::wstring& path, std::string_view bytes);
// Bytes as the whole file with the secret file's descriptor, whatever list
// the file had, replacing it at once: written beside it first, so that a
// failure (EEngineError) leaves the old file as it was.
void SaveSecretFile(const std::wstring& path, std::string_view bytes);

}  // namespace kf

#pragma once
// The property file: the setup's state handed to the package's own custom
// actions, which read it from the temporary folder while Windows Installer
// runs. Records of a name line, the value (over several lines when it has
// line breaks) and a line "$ex"; UTF-8 without a byte-order mark, CR LF.
// It holds every script variable, passwords included: it is made in the
// run's private folder (HandedFilesFolder), which the temporary folder and
// "MSINTEMP" name while the package runs, with a list that keeps the user's
// programs that are not elevated from an elevated run's file, and deleted
// when the run ends.
#include "engine/core/UniqueHandle.h"
#include "engine/platform/TemporaryFolderFrame.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Windows Installer's own properties and the engine's folders, which the
// property file leaves out of the script variables. Without regard to case.
bool IsReservedVariable(std::wstring_view name);

// Text with its variable references expanded and each pair of backslashes
// made one; a leading pair (a UNC path) stays.
std::wstring CollapseBackslashes(std::wstring_view text);

struct TMsiPropertyRecord {
    std::wstring Name, Value;
};

struct TMsiPropertyInputs {
    bool PatchMode = false;
    bool Removal = false;  // a package removal (not a patch)
    std::wstring DataDir, MediaDir, MediaPath;
    std::vector<std::wstring> Properties;  // name, value, ...
    std::vector<std::wstring> Variables;   // name, value, ...
};

// The records in the file's order. For a removal, a property naming a drive
// or network path that no longer exists points at the data folder instead.
std::vector<TMsiPropertyRecord> MsiPropertyRecords(const TMsiPropertyInputs& in);
// The file's bytes.
std::string MsiPropertyFileText(const std::vector<TMsiPropertyRecord>& records);

// The file of one run: Create makes it (EEngineError when it cannot be
// written) and makes its folder the process's temporary folder, where the
// package's actions look for it; both last until Delete, which the
// destructor calls.
class TMsiPropertyFile {
public:
    TMsiPropertyFile() = default;
    TMsiPropertyFile(const TMsiPropertyFile&) = delete;
    TMsiPropertyFile& operator=(const TMsiPropertyFile&) = delete;
    ~TMsiPropertyFile() { Delete(); }

    void Create(const std::wstring& path, std::string_view bytes);
    void Delete();
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    UniqueHandle held_;
    std::optional<TTemporaryFolderFrame> temporaryFolder_;
};

// The run's private folder and the product code in braces, without
// extension.
std::wstring MsiPropertyFilePath(std::wstring_view productCode);

}  // namespace kf

#include "workers/MsiPropertyFile.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"

#include <windows.h>

#include <algorithm>
#include <array>

namespace kf {

namespace {

constexpr std::wstring_view kReservedNames[] = {
    L"MSIFASTINSTALL", L"MSIINSTALLPERUSER", L"MSIDISABLEEEUI", L"MSIUNINSTALLSUPERSEDEDCOMPONENTS",
    L"MSIRESTARTMANAGERCONTROL", L"MSIARPSETTINGSIDENTIFIER", L"MsiLogging", L"MsiLogFileLocation",
    L"MsiSystemRebootPending", L"MsiRunningElevated", L"MsiRestartManagerSessionKey", L"MSIDISABLERMRESTART",
    L"MSIRMSHUTDOWN", L"MSIUSEREALADMINDETECTION", L"MinorUpdateTargetRTM", L"MSIDISABLELUAPATCHING",
    L"MSIENFORCEUPGRADECOMPONENTRULES", L"MSIPATCHREMOVE", L"MsiPatchRemovalList", L"MsiUISourceResOnly",
    L"MsiUIHideCancel", L"MsiUIProgressOnly", L"ACTION", L"ALLUSERS", L"ARPAUTHORIZEDCDFPREFIX", L"ARPCOMMENTS",
    L"ARPCONTACT", L"ARPINSTALLLOCATION", L"ARPNOMODIFY", L"ARPNOREMOVE", L"ARPNOREPAIR", L"ARPPRODUCTICON",
    L"ARPREADME", L"ARPSIZE", L"ARPSYSTEMCOMPONENT", L"ARPURLINFOABOUT", L"ARPURLUPDATEINFO", L"AVAILABLEFREEREG",
    L"CCP_DRIVE", L"DEFAULTUIFONT", L"DISABLEADVTSHORTCUTS", L"DISABLEMEDIA", L"DISABLEROLLBACK", L"EXECUTEACTION",
    L"EXECUTEMODE", L"FASTOEM", L"INSTALLLEVEL", L"LIMITUI", L"LOGACTION", L"MEDIAPACKAGEPATH",
    L"MSINODISABLEMEDIA", L"PRIMARYFOLDER", L"PRIVILEGED", L"PROMPTROLLBACKCOST", L"REBOOT", L"REBOOTPROMPT",
    L"ROOTDRIVE", L"SEQUENCE", L"SHORTFILENAMES", L"TRANSFORMS", L"TRANSFORMSATSOURCE", L"TRANSFORMSSECURE",
    L"DATE", L"TIME", L"ADDDEFAULT", L"ADDLOCAL", L"ADDSOURCE", L"ADVERTISE", L"COMPADDLOCAL", L"COMPADDSOURCE",
    L"FILEADDDEFAULT", L"FILEADDLOCAL", L"FILEADDSOURCE", L"PATCH", L"REINSTALL", L"REINSTALLMODE", L"REMOVE",
    L"ALPHA", L"BORDERSIDE", L"BORDERTOP", L"CAPTIONHEIGHT", L"COLORBITS", L"INTEL", L"INTEL64", L"MSIAMD64",
    L"PHYSICALMEMORY", L"SCREENX", L"SCREENY", L"TEXTHEIGHT", L"VIRTUALMEMORY", L"AFTERREBOOT", L"COSTINGCOMPLETE",
    L"INSTALLED", L"MSICHECKCRCS", L"MSIUIHIDECANCEL", L"MSIUIPROGRESSONLY", L"MSIUISOURCERESONLY",
    L"NOCOMPANYNAME", L"NOUSERNAME", L"OUTOFDISKSPACE", L"OUTOFNORBDISKSPACE", L"PRESELECTED",
    L"PRIMARYVOLUMEPATH", L"PRIMARYVOLUMESPACEAVAILABLE", L"PRIMARYVOLUMESPACEREMAINING",
    L"PRIMARYVOLUMESPACEREQUIRED", L"PRODUCTLANGUAGE", L"REPLACEINUSEFILES", L"RESUME", L"ROLLBACKDISABLED",
    L"UILEVEL", L"UPDATESTARTED", L"UPGRADINGPRODUCTCODE", L"VERSIONMSI", L"ADMINPROPERTIES", L"COMPANYNAME",
    L"LOGONUSER", L"MSIHIDDENPROPERTIES", L"PIDKEY", L"PRODUCTID", L"USERLANGUAGEID", L"USERNAME", L"USERSID",
    L"ADMINTOOLSFOLDER", L"APPDATAFOLDER", L"COMMONAPPDATAFOLDER", L"COMMONFILES64FOLDER", L"COMMONFILESFOLDER",
    L"DESKTOPFOLDER", L"FAVORITESFOLDER", L"FONTSFOLDER", L"LOCALAPPDATAFOLDER", L"MYPICTURESFOLDER",
    L"PERSONALFOLDER", L"PROGRAMFILES64FOLDER", L"PROGRAMFILESFOLDER", L"PROGRAMMENUFOLDER", L"SENDTOFOLDER",
    L"STARTMENUFOLDER", L"STARTUPFOLDER", L"SYSTEM16FOLDER", L"SYSTEM64FOLDER", L"SYSTEMFOLDER", L"TEMPFOLDER",
    L"TEMPLATEFOLDER", L"WINDOWSFOLDER", L"WINDOWSVOLUME", L"PATCHNEWPACKAGECODE", L"PATCHNEWSUMMARYCOMMENTS",
    L"PATCHNEWSUMMARYSUBJECT", L"ARPHELPLINK", L"ARPHELPTELEPHONE", L"DISKPROMPT", L"ISADMINPACKAGE", L"LEFTUNI",
    L"MANUFACTURER", L"MediaSourceDir", L"MSIINSTANCEGUID", L"MSINEWINSTANCE", L"PIDTEMPLATE", L"PRODUCTCODE",
    L"PRODUCTNAME", L"PRODUCTSTATE", L"PRODUCTVERSION", L"UPGRADECODE", L"ADMINUSER", L"COMPUTERNAME",
    L"MSINTPRODUCTTYPE", L"MSINTSUITEBACKOFFICE", L"MSINTSUITEDATACENTER", L"MSINTSUITEENTERPRISE",
    L"MSINTSUITESMALLBUSINESS", L"MSINTSUITESMALLBUSINESSRESTRICTED", L"MSINTSUITEWEBSERVER",
    L"MSINTSUITEPERSONAL", L"MSINETASSEMBLYSUPPORT", L"MSIWIN32ASSEMBLYSUPPORT", L"OLEADVTSUPPORT",
    L"REDIRECTEDDLLSUPORT", L"REMOTEADMINTS", L"SERVICEPACKLEVEL", L"SERVICEPACKLEVELMINOR", L"SHAREDWINDOWS",
    L"SHELLADVTSUPPORT", L"SYSTEMLANGUAGEID", L"TERMINALSERVER", L"TTCSUPPORT", L"VERSION9X", L"VERSIONDATABASE",
    L"VERSIONNT", L"VERSIONNT64", L"WINDOWSBUILD", L"ORIGINALDATABASE", L"SourceDir", L"SRCDIR",
    L"CLEANUPUNINSTALLROLLBACK", L"CLIENTPROCESSID", L"CLIENTUILEVEL", L"CURRENTDIRECTORY", L"DATABASE",
    L"SUPPORTDIR", L"PACKAGECODE", L"PACKAGECODECHANGING", L"SOURCEDIRPRODUCT"
};

constexpr std::string_view kRecordEnd = "$ex";

// A drive ("C:") or network ("\\\\server") path.
bool IsRootedPath(std::wstring_view value) {
    return (value.size() >= 2 && value[1] == L':') || value.starts_with(L"\\\\");
}

std::wstring RemovalValue(const std::wstring& value, const std::wstring& dataDir) {
    if (!IsRootedPath(value) || IsExistingFile(value) || IsExistingFolder(value)) return value;
    return dataDir;
}

void AddPairs(std::vector<TMsiPropertyRecord>& records, const std::vector<std::wstring>& pairs, auto&& accept) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (accept(pairs[i])) records.push_back({pairs[i], CollapseBackslashes(pairs[i + 1])});
}

}  // namespace

bool IsReservedVariable(std::wstring_view name) {
    const std::wstring upper = UpperCase(name);
    return std::any_of(std::begin(kReservedNames), std::end(kReservedNames),
                       [&](std::wstring_view reserved) { return SameTextAscii(reserved, upper); });
}

std::wstring CollapseBackslashes(std::wstring_view text) {
    const std::wstring expanded = ExpandScriptVariables(text);
    std::wstring collapsed = ReplaceAll(expanded, L"\\\\", L"\\");
    if (expanded.starts_with(L"\\\\")) collapsed.insert(0, 1, L'\\');
    return collapsed;
}

std::vector<TMsiPropertyRecord> MsiPropertyRecords(const TMsiPropertyInputs& in) {
    std::vector<TMsiPropertyRecord> records;
    if (in.PatchMode) {
        records.push_back({L"SourceDir", in.MediaDir});
        records.push_back({L"SRCDIREX", in.MediaDir});
    } else {
        records.push_back({L"SourceDir", in.DataDir});
        records.push_back({L"MEDIAPACKAGEPATH", in.MediaPath});
    }
    const size_t firstProperty = records.size();
    AddPairs(records, in.Properties, [](const std::wstring&) { return true; });
    if (in.Removal)
        for (size_t i = firstProperty; i < records.size(); ++i)
            records[i].Value = RemovalValue(records[i].Value, in.DataDir);
    AddPairs(records, in.Variables, [](const std::wstring& name) { return !IsReservedVariable(name); });
    return records;
}

std::string MsiPropertyFileText(const std::vector<TMsiPropertyRecord>& records) {
    std::string text;
    for (const TMsiPropertyRecord& record : records) {
        // A value's own line breaks become CR LF like the file's.
        std::wstring value = ReplaceAll(ReplaceAll(record.Value, L"\r\n", L"\n"), L"\n", L"\r\n");
        text += WideToUtf8(record.Name) + "\r\n" + WideToUtf8(value) + "\r\n";
        text += std::string(kRecordEnd) + "\r\n";
    }
    return text;
}

void TMsiPropertyFile::Create(const std::wstring& path, std::string_view bytes) {
    WriteSecretFile(path, bytes);
    path_ = path;
    // Held open for reading while the run lives, with reading shared but
    // neither writing nor deleting: the package's actions read it, and no
    // one changes the values they read or puts another file in its place. (A
    // handle that may only read attributes would hold no one off.)
    held_.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held_.Valid()) throw EEngineError(L"The property file \"" + path + L"\" cannot be held");
    temporaryFolder_.emplace(ExtractFilePath(path));
}

void TMsiPropertyFile::Delete() {
    temporaryFolder_.reset();
    held_.Reset();
    if (path_.empty()) return;
    DeleteFileW(path_.c_str());
    path_.clear();
}

std::wstring MsiPropertyFilePath(std::wstring_view productCode) { return HandedFilesFolder() + std::wstring(productCode); }

}  // namespace kf

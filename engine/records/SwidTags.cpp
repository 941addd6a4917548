#include "engine/records/SwidTags.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VersionText.h"
#include "engine/core/XmlCharacters.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemError.h"
#include "engine/records/TrustedDeletion.h"

#include <windows.h>

#include <shlobj.h>

#include <new>

namespace kf {

namespace {

// A value reads back as itself in every reader (a CR as a reference); one
// holding a character no XML file may hold raises, rather than making a
// tag no reader reads.
std::wstring Element(int indent, std::wstring_view name, std::wstring_view value) {
    return std::wstring(size_t(indent), L' ') + L"<swid:" + std::wstring(name) + L">" +
           XmlEscaped(value, TXmlEscaping::Text) + L"</swid:" + std::wstring(name) + L">";
}

void AddNamedRegId(std::vector<std::wstring>& lines, std::wstring_view element, std::wstring_view company,
                   std::wstring_view regId) {
    lines.push_back(L"  <swid:" + std::wstring(element) + L">");
    lines.push_back(Element(4, L"name", company));
    lines.push_back(Element(4, L"regid", regId));
    lines.push_back(L"  </swid:" + std::wstring(element) + L">");
}

std::wstring TagFileName(std::wstring_view regId) {
    return std::wstring(regId) + L"_" + ExpandScriptVariables(L"$TITLE$") + L".swidtag";
}

std::wstring CreatedFolder(const std::wstring& folder) {
    ForceDirectoriesLongPath(folder);
    return IsExistingFolder(folder) ? folder : L"";
}

std::wstring CommonTagFolderPath() {
    return IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + GetSwidRegId();
}

// The common tag folder; a refused one (a link, a file, another account's
// folder in its place) leaves out that copy of the tag alone, and the trace
// says so.
std::wstring UsableCommonTagFolder() {
    const std::wstring folder = GetSwidTagFolder(false);
    if (!folder.empty()) return folder;
    const std::wstring why = SystemErrorText(GetLastError());
    AppendLogLine(
        {L"      Software tag folder not used, it is not the setup's own (", why, L"): ", CommonTagFolderPath()});
    return folder;
}

// Other programs read a tag: its lines are XML text as it stands, never
// the engine's own record lines.
std::string TagBytes(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    return WideToUtf8(text);
}

// What this build writes into its tag; none where a value cannot be written.
std::string OwnTagBytes() {
    try {
        return TagBytes(FormatSwidTag(GetSwidRegId()));
    } catch (const EEngineError&) {
        return {};
    }
}

// Whether the tag at Path is this build's to delete (Holder as
// RemoveSwidTags takes it): any tag of a title this build holds; else one
// that holds what this build writes, in the common folder (Shared) only
// while no other build holds the title, as a newer one of the same version
// writes the same tag there.
bool IsOwnTag(const std::wstring& path, TTitleHolder holder, bool shared) {
    if (holder == TTitleHolder::ThisBuild) return true;
    std::string bytes;
    if (!(shared && holder == TTitleHolder::OtherBuild) && ReadWholeFile(path, bytes) && bytes == OwnTagBytes())
        return true;
    if (IsExistingFile(path)) AppendLogLine({L"      Software tag kept, it is another build's of this title: ", path});
    return false;
}

}  // namespace

std::wstring GetSwidRegId() {
    std::wstring regId = ExpandBuildConstants(L"#SWID#");
    return regId == L"#SWID#" ? L"" : regId;
}

std::wstring GetSwidTagFolder(bool inTarget) {
    if (inTarget) return CreatedFolder(IncludeTrailingBackslash(ExpandScriptPath(L"$TARGETDIR$")));
    // Anyone may make folders in the common application data: the tag
    // folder is the setup's own, never one a user made first or a link.
    const std::wstring folder = CommonTagFolderPath();
    return UsePrivateFolder(folder) ? folder + L"\\" : L"";
}

std::vector<std::wstring> FormatSwidTag(std::wstring_view regId) {
    std::wstring title = ExpandScriptVariables(L"$TITLE$"), company = ExpandScriptVariables(L"$COMPANY$");
    std::wstring version = ExpandScriptVariables(L"$VERSION$"), rest = version;
    std::vector<std::wstring> lines = {
        L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
        L"<swid:software_identification_tag xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
        L"xmlns:swid=\"http://www.iso.org/iso/19770/-2/2008/schema.xsd\" "
        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        L"xsi:schemaLocation=\"http://www.iso.org/iso/19770/-2/2008/schema.xsd software_identification_tag.xsd\">",
        Element(2, L"entitlement_required_indicator", IsBuildConstantTrue(L"SWID_ENTITLEMENT") ? L"true" : L"false"),
        Element(2, L"product_title", title),
        L"  <swid:product_version>",
        Element(4, L"name", version),
        L"    <swid:numeric>",
    };
    for (const wchar_t* part : {L"major", L"minor", L"build", L"review"})
        lines.push_back(Element(6, part, IntToText(PopVersionNumber(rest))));
    lines.insert(lines.end(), {L"    </swid:numeric>", L"  </swid:product_version>"});
    AddNamedRegId(lines, L"software_creator", company, regId);
    AddNamedRegId(lines, L"software_licensor", company, regId);
    lines.push_back(L"  <swid:software_id>");
    lines.push_back(Element(4, L"unique_id", title));
    lines.push_back(Element(4, L"tag_creator_regid", regId));
    lines.push_back(L"  </swid:software_id>");
    AddNamedRegId(lines, L"tag_creator", company, regId);
    lines.push_back(L"</swid:software_identification_tag>");
    return lines;
}

// A tag that cannot be written (a title that names no file, a value no XML
// file may hold, a failed write) is left out, the trace saying why; the
// command goes on.
void WriteSwidTag(std::wstring_view path) {
    std::wstring why;
    try {
        if (!IsValidFileName(ExtractFileName(path))) throw EEngineError(L"the title names no file");
        SaveWholeFile(path, TagBytes(FormatSwidTag(GetSwidRegId())));
        return;
    } catch (const EEngineError& error) {
        why = error.Message();
    } catch (const std::bad_alloc&) {
        why = L"not enough memory";
    }
    AppendLogLine({L"      Software tag not written (", why, L"): ", std::wstring(path)});
}

void CreateSwidTags() {
    if (GetSwidRegId().empty()) return;
    const std::wstring name = TagFileName(GetSwidRegId());
    if (const std::wstring target = GetSwidTagFolder(true); !target.empty()) WriteSwidTag(target + name);
    if (const std::wstring common = UsableCommonTagFolder(); !common.empty()) WriteSwidTag(common + name);
}

void RemoveSwidTags(TTitleHolder holder) {
    if (GetSwidRegId().empty()) return;
    const std::wstring name = TagFileName(GetSwidRegId());
    const std::wstring target = GetSwidTagFolder(true), common = UsableCommonTagFolder();
    // Each folder goes only when empty.
    if (!common.empty()) {
        if (IsOwnTag(common + name, holder, true)) DeleteTrustedFile(common + name);
        RemoveDirectoryW(ExcludeTrailingBackslash(common).c_str());
    }
    if (!target.empty()) {
        if (IsOwnTag(target + name, holder, false)) DeleteFileW((target + name).c_str());
        RemoveDirectoryW(ExcludeTrailingBackslash(target).c_str());
    }
}

bool IsSetupMediumRemoved() {
    std::wstring folder = GetScriptVariable(L"EXEDIR");
    std::wstring drive = IncludeTrailingBackslash(ExtractFileDrive(folder));
    return GetDriveTypeW(drive.c_str()) != DRIVE_FIXED && !IsExistingFolder(folder);
}

}  // namespace kf

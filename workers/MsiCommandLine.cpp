#include "workers/MsiCommandLine.h"

namespace kf {

namespace {

std::wstring AllUsersPart(const TMsiCommandInputs& in) { return in.AllUsers ? L"ALLUSERS=1 " : L"ALLUSERS=\"\" "; }

// What an install asks for: a first install or advertisement, a re-install
// of an installed product, or the completion of an advertised one.
std::wstring InstallKind(const TMsiCommandInputs& in) {
    if (!in.Installed) return in.Advertise ? L"ADVERTISE=ALL " : L"ADDLOCAL=ALL ";
    if (!in.Advertise && in.AdvertiseMarker) return L"ADDLOCAL=ALL ADVERTISE=\"\" ";
    return L"REINSTALL=ALL REINSTALLMODE=vomus ";
}

std::wstring SourceParts(const TMsiCommandInputs& in) {
    return L"SRCDIR=" + PropertyValue(in.DataDir, in.QuoteData) + L" SOURCELIST=" + in.SourceListText +
           L" MEDIAPACKAGEPATH=" + PropertyValue(in.MediaPath, in.QuoteData) + L" REBOOT=R ";
}

std::wstring PatchSourceParts(const TMsiCommandInputs& in) {
    // Windows 2000 and XP read the quotes wherever the folder has a space.
    bool quote = in.WindowsMajor == 5 ? in.MediaDir.find(L' ') != std::wstring::npos : in.QuoteData;
    std::wstring dir = PropertyValue(in.MediaDir, quote);
    return L"SRCDIR=" + dir + L" SRCDIREX=" + dir + L" ";
}

std::wstring RunFolderPart(const TMsiCommandInputs& in) {
    return in.RunFolder.empty() ? L"" : L"MSINTEMP=" + QuotedPropertyValue(in.RunFolder) + L" ";
}

std::wstring HiddenPairParts(const TMsiCommandInputs& in) {
    std::wstring parts;
    for (const TMsiSessionProperty& pair : in.HiddenPairs)
        parts += pair.Name + L"=" + QuotedPropertyValue(pair.Value) + L" ";
    return parts;
}

}  // namespace

std::wstring QuotedPropertyValue(std::wstring_view value) {
    std::wstring quoted = L"\"";
    for (wchar_t c : value) {
        quoted += c;
        if (c == L'"') quoted += c;
    }
    return quoted + L"\"";
}

std::wstring PropertyValue(std::wstring_view value, bool quote) {
    if (quote || value.find_first_of(L" \"") != std::wstring_view::npos) return QuotedPropertyValue(value);
    return std::wstring(value);
}

std::wstring BuildMsiCommandLine(const TMsiCommandInputs& in) {
    std::wstring line = AllUsersPart(in);
    if (in.DisableRollback) line += L"DISABLEROLLBACK=1 ";
    if (in.DisableRestartManager) line += L"MSIRESTARTMANAGERCONTROL=Disable ";
    if (in.PatchMode) return L"ADDLOCAL=ALL " + line + PatchSourceParts(in);
    if (in.Install) {
        line += L"ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 ARPINSTALLLOCATION=" +
                QuotedPropertyValue(in.InstallLocation) + L" ";
        line = InstallKind(in) + line;
    } else {
        line = L"REMOVE=ALL " + line;
        if (!in.NtPlatform) return line;
        line += AllUsersPart(in) + L"REMOVE=ALL ";
    }
    return line + SourceParts(in) + RunFolderPart(in) + HiddenPairParts(in);
}

}  // namespace kf

#pragma once
// The command line that a Windows Installer run gets: the properties that
// say what to do (install, re-install, advertise, remove, patch), where the
// setup's sources are, and how the product shows in the control panel
// (the setup keeps its own entry, so the package's is hidden).
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TMsiSessionProperty {
    std::wstring Name, Value;
};

struct TMsiCommandInputs {
    bool AllUsers = false;               // "ALLUSERS" is exactly "TRUE"
    bool DisableRollback = false;        // "VRYN_DISABLE_ROLLBACK" is exactly "TRUE"
    bool DisableRestartManager = false;  // "VRYN_DISABLE_VISTA_RESTART_MANAGER" is exactly "TRUE"
    bool PatchMode = false;
    bool Install = true;
    bool Advertise = false;
    bool Installed = false;         // the product's state is "installed"
    bool AdvertiseMarker = false;   // the cache folder's "__ad" marker exists
    bool NtPlatform = true;
    bool QuoteData = false;         // the data folder's short form has a space (or none)
    unsigned WindowsMajor = 10;
    std::wstring InstallLocation;   // "ARPINSTALLLOCATION"
    std::wstring DataDir;
    std::wstring MediaDir;
    std::wstring MediaPath;
    std::wstring SourceListText;    // already quoted when it must be
    // "MSINTEMP": the run's private folder, where the property file lies.
    // The session is told it here, on every run, and no package copy keeps
    // it: the folder goes with the run, and a copy that named it would tell
    // a later run of the package a folder in the user's temporary folder
    // that the user's programs that are not elevated could make anew.
    std::wstring RunFolder;
    // The recorded properties that hold a secret: the session gets them
    // here, in the process, and the package never holds them.
    std::vector<TMsiSessionProperty> HiddenPairs;
};

// Value enclosed in double quotes, each double quote inside it doubled, so
// that no value can end its property early and add properties of its own.
std::wstring QuotedPropertyValue(std::wstring_view value);
// Value as it stands, or quoted when Quote is set or when the value holds a
// space or a double quote (which would otherwise split the command line).
std::wstring PropertyValue(std::wstring_view value, bool quote);

std::wstring BuildMsiCommandLine(const TMsiCommandInputs& in);

}  // namespace kf

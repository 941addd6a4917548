// "Set Access Control": grants permission kinds on one object (a file or
// folder, share, registry key, service or printer) to chosen accounts, or
// takes its restrictions away, or gives everyone full control. Nothing is
// written to a variable; what failed goes to the trace and the script goes on.
#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Wow64.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "services/admin/DACLUtils.h"

#include <memory>
#include <optional>
#include <vector>

namespace kf {

namespace {

enum TObjectParameter { kFileFlag = 12, kShareFlag = 13, kKeyFlag = 14, kServiceFlag = 15, kPrinterFlag = 16 };

bool Flag(const TScriptRun& run, int n) { return IsTrueText(ParamPathOnce(run, n)); }

// The last of the object flags that is on; 0 when none is.
int ObjectKind(const TScriptRun& run) {
    int kind = 0;
    for (int flag = kFileFlag; flag <= kPrinterFlag; ++flag)
        if (Flag(run, flag)) kind = flag;
    return kind;
}

// The object of that kind; EOSError when it cannot be read.
std::unique_ptr<TSuccessorSecurityObject> OpenObject(int kind, const std::wstring& name) {
    switch (kind) {
        case kFileFlag:
            if (IsExistingFolder(name)) return std::make_unique<TDirecotrySecurityObject>(name);
            return std::make_unique<TFileSecurityObject>(name);
        case kShareFlag: return std::make_unique<TShareSecurityObject>(name);
        case kKeyFlag:
            if (RegistryViewFlag() == KEY_WOW64_64KEY)
                return std::make_unique<TRegistryWow64Key64SecurityObject>(RegistryPathToObjectName(name));
            return std::make_unique<TRegistrySecurityObject>(RegistryPathToObjectName(name));
        case kServiceFlag: return std::make_unique<TServiceSecurityObject>(name);
        default: return std::make_unique<TPrinterSecurityObject>(name);
    }
}

struct TGrantee {
    TTextPart Label;
    IAccount Account;
};

// Everyone, the process token's user (never a name from the environment),
// authenticated users and the named account, as their flags ask.
std::vector<TGrantee> Grantees(const TScriptRun& run) {
    std::vector<TGrantee> grantees;
    if (Flag(run, 2)) grantees.push_back({L"everyone", EveryoneAccount()});
    if (Flag(run, 3)) grantees.push_back({L"the current user", ProcessUserAccount()});
    if (Flag(run, 4)) grantees.push_back({L"authenticated users", AuthenticatedUsersAccount()});
    std::wstring named = ExpandScriptPath(ParamLocalized(run, 6, 2));
    if (Flag(run, 5) && !named.empty()) grantees.push_back({L"the named account", AccountOfText(named)});
    return grantees;
}

TPermissionKinds GrantedKinds(const TScriptRun& run) {
    bool read = Flag(run, 7), write = Flag(run, 8);
    if (read && write) return PermissionKind(pkFull);
    return (read ? PermissionKind(pkRead) : 0) | (write ? PermissionKind(pkWrite) : 0);
}

void Grant(const TScriptRun& run, TSuccessorSecurityObject& object, bool container) {
    TPermissionKinds kinds = GrantedKinds(run);
    for (const TGrantee& grantee : Grantees(run)) {
        if (!grantee.Account->GetSid()) {
            TraceCommandNote(run, {L"no account for ", grantee.Label, L": ", grantee.Account->GetErrorText()});
            continue;
        }
        if (container) object.SetAccessEx(grantee.Account, kinds, 0, true, true, false, false);
        else object.SetAccess(grantee.Account, kinds, 0);
        object.Apply();
    }
}

void ChangeAccess(const TScriptRun& run, int kind, const std::wstring& name) {
    std::unique_ptr<TSuccessorSecurityObject> object = OpenObject(kind, name);
    bool container = kind == kShareFlag || kind == kKeyFlag || dynamic_cast<TDirecotrySecurityObject*>(object.get());
    if (Flag(run, 9)) {
        Grant(run, *object, container);
    } else if (Flag(run, 10)) {
        object->ClearDacl();
        object->Apply();
    } else if (Flag(run, 11)) {
        TraceCommandNote(run, {L"everyone gets full control of ", name});
        object->GrantFullAccess(EveryoneAccount());
        object->Apply();
    }
}

void SetAccessControl(TScriptRun& run) {
    std::optional<TRedirectionOffFrame> redirection;
    std::optional<TRegistryViewFrame> view;
    if (Flag(run, kFileFlag)) redirection.emplace();
    if (Flag(run, kKeyFlag)) view.emplace();
    int kind = ObjectKind(run);
    if (kind == 0) return;
    // A file that is no full path would be one where the setup happens to stand.
    const bool file = kind == kFileFlag;
    const std::wstring name = ParamNamedLocalizedPath(run, 1, 1, file ? L"file" : L"object", file);
    try {
        ChangeAccess(run, kind, name);
    } catch (const EEngineError& error) {
        TraceCommandNote(run, {name, L": ", error.Message()});
    }
}

constexpr TCommandEntry kAccessControlCommands[] = {
    {L"Set Access Control", SetAccessControl},
};

}  // namespace

std::span<const TCommandEntry> AccessControlCommands() { return kAccessControlCommands; }

}  // namespace kf

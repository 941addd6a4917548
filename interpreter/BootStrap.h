#pragma once
// Decides, before the first script command runs, which installed product
// the run serves and in which role (first install, maintenance, upgrade):
// the product identity from "instance.dat" beside the executable, the cache
// and data folders, the installed state by either engine, the state file of
// the installed product or the first-install defaults, and an older build
// registered in the installed-product cache. Main thread only.
#include "interpreter/InterpreterServices.h"

#include <string>
#include <string_view>

namespace kf {

// What the bootstrap asks of the system; the default asks Windows and the
// native logs.
class IBootStrapSystem {
public:
    virtual ~IBootStrapSystem() = default;
    // The running executable's folder, trailing backslash.
    virtual std::wstring ExecutableFolder() = 0;
    // 5 when either engine holds the product.
    virtual int ProductState(std::wstring_view productCode) = 0;
    // Windows Installer's own state of the product.
    virtual int MsiProductState(std::wstring_view productCode) = 0;
    // Windows Installer holds the product with PackageCode (letter case ignored).
    virtual bool PackageCodeMatches(std::wstring_view productCode, std::wstring_view packageCode) = 0;
};
// Null restores the system (tests).
void SetBootStrapSystem(IBootStrapSystem* system);

// The engine's bootstrap, run by the run set-up, by a change of
// "OVERRIDECACHE" and by "Transform Instance". Errors of a state file that
// cannot be read reach the caller.
void RunBootStrap();

class TEngineBootStrap : public IBootStrap {
public:
    void RunBootStrap() override { kf::RunBootStrap(); }
};

}  // namespace kf

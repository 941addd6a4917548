#pragma once
// The main block's script-run step: the interpreter with the start-up's
// values and the component sizes the build recorded, then what every run
// leaves behind for the next one (the downloaded media of a web build that
// keeps none, and the state file).
#include "engine/startup/StartupServices.h"

namespace kf {

class TScriptRunStep : public IScriptRunner {
public:
    void RunSetupScript(ScriptLists& lists, const ListSet& listSet, const std::wstring& packagePath) override;
};

}  // namespace kf

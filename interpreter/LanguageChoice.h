#pragma once
// The language of the run: chosen at set-up from the translation files of
// the support folder (the default language, a dialog, or the choice an
// installed product kept); the command loop loads its translations.
#include "interpreter/ScriptRun.h"

namespace kf {

// Publishes "LANGUAGE". False when the user cancelled the language dialog:
// the run has then ended (ExitScript ran).
bool ChooseRunLanguage(TScriptRun& run);

}  // namespace kf

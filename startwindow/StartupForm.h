#pragma once
// The start-up window: a small window with the logo, a "preparing" text
// and a progress bar that counts the preloaded pages. Its look follows the
// Windows version (see FormCreate); its logo is the executable's resource
// "ANTIVB", which the support folder receives as "kestrelforge.png".
#include "controls/AeroPngImage.h"
#include "controls/GlowLabel.h"
#include "controls/Win11Forms.h"
#include "ui/ComCtrls.h"
#include "ui/Label.h"
#include "ui/Shapes.h"

#include <string>

namespace kf {

// The Windows version the window's look depends on.
struct TStartupPlatform {
    DWORD Major = 10, Minor = 0;
    bool CompositionEnabled = false;
    bool ThemeActive = false;
};
TStartupPlatform CurrentStartupPlatform();

// Writes the resource "ANTIVB" of Module (the executable by default) to
// Path, creating or replacing it; raises EEngineError when it cannot.
bool ExtractStartupLogo(const std::wstring& path, HMODULE module = nullptr);
// Windows Vista or later with composition off and visual styles on.
bool AvoidDoubleBuffering(const TStartupPlatform& platform);

class TSetupInit : public Win11Forms::TForm {
    KF_CLASS_INFO
public:
    // Reads the form and runs FormCreate, which decodes the logo from
    // Resources (the executable by default) and raises when it is missing.
    TSetupInit(TComponent* owner, const TStartupPlatform& platform, HMODULE resources = nullptr);

    TImage* Image1 = nullptr;
    TProgressBar* ProgressBar = nullptr;
    TImage* Image2 = nullptr;
    TGlowLabel* GlowLabel1 = nullptr;
    TLabel* Label1 = nullptr;
    TAeroPngImage* LogoImage = nullptr;  // created by FormCreate on XP and later

    // Loads the logo again and repaints, when the payload replaced the file.
    void ReloadLogo(const std::wstring& pngFile);
    BYTE AlphaBlendValue() const { return alphaBlend_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void FormCreate();
    void FormShow(TObject*);
    void LoadLogo(std::string bytes);

    TStartupPlatform platform_;
    HMODULE resources_;
    BYTE alphaBlend_ = 0;  // 0: not layered
    std::string logoBytes_;  // the logo file as last loaded
};

}  // namespace kf

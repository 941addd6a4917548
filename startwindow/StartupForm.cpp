#include "startwindow/StartupForm.h"

#include "controls/Composition.h"
#include "controls/DialogControls.h"
#include "controls/WindowEffects.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFile.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RawResource.h"
#include "ui/FormText.h"
#include "ui/Graphic.h"
#include "ui/Reader.h"

namespace kf {

namespace {

constexpr wchar_t InitForm[] = LR"(object SetupInit: TSetupInit
  BorderIcons = []
  BorderStyle = bsSingle
  Caption = 'Kestrelforge Wizard'
  ClientHeight = 89
  ClientWidth = 369
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  object Image1: TImage
    Left = 16
    Top = 16
    Width = 32
    Height = 32
    AutoSize = True
    Visible = False
  end
  object ProgressBar: TProgressBar
    Left = 16
    Top = 56
    Width = 337
    Height = 17
    TabOrder = 0
  end
  object Image2: TImage
    Left = 16
    Top = 16
    Width = 32
    Height = 32
    AutoSize = True
    Visible = False
  end
  object GlowLabel1: TGlowLabel
    Left = 50
    Top = 10
    Width = 309
    Height = 45
    AutoSize = False
    Caption = 'Preparing'
    Visible = False
    WordWrap = True
    Glow = True
    GlowSize = 10
  end
  object Label1: TLabel
    Left = 56
    Top = 16
    Width = 297
    Height = 33
    AutoSize = False
    Caption = 'Kestrelforge is preparing the Kestrelforge Wizard which will install this application. Please wait.'
    Visible = False
    WordWrap = True
  end
end
)";

constexpr BYTE Windows8Alpha = 224;
constexpr int RoundedCorners = 2;

bool IsWindows10OrLater(const TStartupPlatform& p) { return p.Major >= 10; }
bool IsXpOrLater(const TStartupPlatform& p) { return p.Major > 5 || (p.Major == 5 && p.Minor >= 1); }
bool IsWindows8(const TStartupPlatform& p) { return p.Major < 10 && (p.Major > 6 || (p.Major == 6 && p.Minor >= 2)); }

}  // namespace

TStartupPlatform CurrentStartupPlatform() {
    TWindowsVersion version = GetWindowsVersion();
    return {version.major, version.minor, Composition().CompositionEnabled(), Composition().ThemeActive()};
}

// The support folder is this run's own: the logo needs neither the
// replacement beside nor the flush of a file that must survive.
bool ExtractStartupLogo(const std::wstring& path, HMODULE module) {
    WriteScratchFile(path, RequiredRawDataResource(module, L"ANTIVB"));
    return true;
}

bool AvoidDoubleBuffering(const TStartupPlatform& p) { return p.Major >= 6 && !p.CompositionEnabled && p.ThemeActive; }

const TClassInfo& TSetupInit::StaticClassInfo() {
    static const TClassInfo info{L"TSetupInit", &Win11Forms::TForm::StaticClassInfo()};
    return info;
}

TSetupInit::TSetupInit(TComponent* owner, const TStartupPlatform& platform, HMODULE resources)
    : Win11Forms::TForm(owner), platform_(platform), resources_(resources) {
    RegisterDialogControlClasses();
    std::string stream = ObjectTextToBinary(InitForm);
    TReader reader({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
    reader.ReadRootComponent(*this);
    Image1 = static_cast<TImage*>(FindComponent(L"Image1"));
    Image2 = static_cast<TImage*>(FindComponent(L"Image2"));
    ProgressBar = static_cast<TProgressBar*>(FindComponent(L"ProgressBar"));
    GlowLabel1 = static_cast<TGlowLabel*>(FindComponent(L"GlowLabel1"));
    Label1 = static_cast<TLabel*>(FindComponent(L"Label1"));
    OnShow = TNotifyEvent::Bind<&TSetupInit::FormShow>(this);
    FormCreate();
}

void TSetupInit::FormCreate() {
    if (IsWindows10OrLater(platform_)) {
        Label1->Font().SetColor(clWhite);
        GlowLabel1->Font().SetColor(clWhite);
        // No caption and no border: the blurred background is the frame.
        SetBorderStyle(TFormBorderStyle::bsNone);
    }
    Image1->SetVisible(IsXpOrLater(platform_));
    Image2->SetVisible(!Image1->Visible());
    if (Image1->Visible()) {
        GlowLabel1->SetVisible(true);
        Label1->SetVisible(false);
        Image1->SetVisible(false);
        SetDoubleBuffered(!AvoidDoubleBuffering(platform_));
        ProgressBar->SetDoubleBuffered(false);
        LogoImage = new TAeroPngImage(this);
        LogoImage->SetParent(this);
        LogoImage->SetName(L"AeroPngImage1");
        LogoImage->SetBounds(16, 16, LogoImage->Width(), LogoImage->Height());
        // Decoded from the resource: the file is written off this thread.
        LoadLogo(std::string(RequiredRawDataResource(resources_, L"ANTIVB")));
        LogoImage->SetVisible(true);
    } else {
        Label1->SetVisible(true);
    }
    if (IsWindows8(platform_)) alphaBlend_ = Windows8Alpha;
    SetCornerPreference(RoundedCorners);
    SetSheetOfGlass(true);
}

void TSetupInit::FormShow(TObject*) {
    SetText(IsWindows10OrLater(platform_) ? L"" : MessageText(kMsgStartupCaption));
    GlowLabel1->SetText(MessageText(kMsgStartupText));
}

void TSetupInit::CreateParams(TCreateParams& params) {
    Win11Forms::TForm::CreateParams(params);
    if (alphaBlend_) params.ExStyle |= WS_EX_LAYERED;
}

void TSetupInit::CreateWnd() {
    Win11Forms::TForm::CreateWnd();
    if (alphaBlend_) SetLayeredWindowAttributes(Handle(), 0, alphaBlend_, LWA_ALPHA);
    if (IsWindows10OrLater(platform_)) EnableWindowAccentBlur(Handle());
}

void TSetupInit::LoadLogo(std::string bytes) {
    LogoImage->PngImage().LoadFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    logoBytes_ = std::move(bytes);
}

// A payload without a logo of its own leaves the file as the window wrote
// it: decoding it again and repainting the window would show the same.
void TSetupInit::ReloadLogo(const std::wstring& pngFile) {
    if (!LogoImage) return;
    std::string bytes = ReadPictureFile(pngFile);
    if (bytes == logoBytes_) return;
    LoadLogo(std::move(bytes));
    if (HandleAllocated()) {
        ::InvalidateRect(Handle(), nullptr, TRUE);
        UpdateWindow(Handle());
    }
}

}  // namespace kf

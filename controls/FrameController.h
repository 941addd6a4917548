#pragma once
// The Qz frame controller: one set of colour and frame settings pushed to
// every Qz control linked to it, so that a group of controls share one
// look; and the settings-store component it can name.
#include <vector>

#include "controls/GlyphButtonBase.h"

namespace kf {

class TQzCustomGlyphButton;

enum class TFrameStyle { fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp, fsStatus,
                         fsPopup, fsFlatBold };
enum TFrameSide { sdLeft, sdTop, sdRight, sdBottom };
enum class TFramingPreference { fpCustomFraming, fpXPThemes };
// The settings by kind number; a control's notification mask has bit N for
// kind N, and kind 16 stands for every setting.
enum TQzFrameKind {
    fcpColor, fcpFocusColor, fcpDisabledColor, fcpReadOnlyColor, fcpReadOnlyColorOnFocus, fcpParentColor,
    fcpFlatButtonColor, fcpFlatButtons, fcpFrameColor, fcpFrameHotColor, fcpFrameHotTrack, fcpFrameHotStyle,
    fcpFrameSides, fcpFrameStyle, fcpFrameVisible, fcpFramingPreference, fcpAll
};
inline constexpr uint32_t AllFrameSides = 0xF;

extern const TTypeInfo TypeFrameStyle;
extern const TTypeInfo TypeFrameSides;
extern const TTypeInfo TypeFramingPreference;
extern const TTypeInfo TypeQzFrameControllerNotifications;

struct TQzFrameSettings {
    TColor Color = clWindow, FocusColor = clWindow, DisabledColor = clBtnFace, ReadOnlyColor = clInfoBk;
    bool ReadOnlyColorOnFocus = false, ParentColor = false;
    TColor FlatButtonColor = clBtnFace;
    bool FlatButtons = true;
    TColor FrameColor = clBtnShadow, FrameHotColor = clBtnShadow;
    bool FrameHotTrack = false;
    TFrameStyle FrameHotStyle = TFrameStyle::fsFlatBold;
    uint32_t FrameSides = AllFrameSides;
    TFrameStyle FrameStyle = TFrameStyle::fsFlat;
    bool FrameVisible = false;
    TFramingPreference FramingPreference = TFramingPreference::fpXPThemes;
};

class TQzRegIniFile;

class TQzFrameController : public TComponent {
    KF_CLASS_INFO
public:
    explicit TQzFrameController(TComponent* owner) : TComponent(owner) {}
    ~TQzFrameController() override;

    const TQzFrameSettings& Settings() const { return settings_; }
    TColor Color() const { return settings_.Color; }
    void SetColor(TColor value);
    bool ParentColor() const { return settings_.ParentColor; }
    void SetParentColor(bool value);
    bool FrameHotTrack() const { return settings_.FrameHotTrack; }
    void SetFrameHotTrack(bool value);
    TQzRegIniFile* RegIniFile() const { return regIniFile_; }
    void SetRegIniFile(TQzRegIniFile* value);
    TQzAboutInfo About() const { return TQzAboutInfo::aiQuornComponents; }
    void SetAbout(TQzAboutInfo) {}

    // Stores a setting of kind Kind and tells the linked controls.
    template <auto Member, TQzFrameKind Kind, typename T>
    void Set(T value) {
        if (settings_.*Member == value) return;
        settings_.*Member = value;
        NotifyControls(Kind);
    }

    void Link(TQzCustomGlyphButton* control);
    void Unlink(TQzCustomGlyphButton* control);
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    void NotifyControls(int kind);
    void Assign(const TPersistent& source) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TQzFrameSettings settings_;
    std::vector<TQzCustomGlyphButton*> controls_;
    int updates_ = 0;
    TQzRegIniFile* regIniFile_ = nullptr;
};

// Names a settings store (an INI file or a registry key); nothing in the
// engine opens a store through it, so it only keeps its settings.
class TQzRegIniFile : public TComponent {
    KF_CLASS_INFO
public:
    explicit TQzRegIniFile(TComponent* owner) : TComponent(owner) {}
    std::wstring Path;
    int PathType = 0, RegKey = 1, SpecialFolder = 0, FileEncoding = 0;
    uint32_t RegAccess = 1u << 9;  // keyAllAccess
    bool AutoUpdateIniFile = true;
    TQzAboutInfo About() const { return TQzAboutInfo::aiQuornComponents; }
    void SetAbout(TQzAboutInfo) {}
};

}  // namespace kf

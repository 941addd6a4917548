#include "html/HtmlViewerBase.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "html/ImageCache.h"
#include "ui/Colors.h"
#include "ui/Cursors.h"
#include "ui/Font.h"

namespace kf {

namespace {

constexpr std::wstring_view HtmlBorderStyleNames[] = {L"htFocused", L"htNone", L"htSingle"};
constexpr std::wstring_view OptionNames[] = {
    L"htOverLinksActive",      L"htNoLinkUnderline", L"htPrintTableBackground", L"htPrintBackground",
    L"htPrintMonochromeBlack", L"htShowDummyCaret",  L"htShowVScroll",          L"htNoWheelMouse",
    L"htNoLinkHilite",         L"htNoFocusRect",
};
constexpr std::wstring_view QuirksModeNames[] = {L"qmDetect", L"qmStandards", L"qmQuirks"};
constexpr TTypeInfo TypeHtmlViewerOption = EnumType(L"THtmlViewerOption", OptionNames);

}  // namespace

const TTypeInfo TypeHTMLBorderStyle = EnumType(L"THTMLBorderStyle", HtmlBorderStyleNames);
const TTypeInfo TypeHtmlViewerOptions = SetType(L"THtmlViewerOptions", TypeHtmlViewerOption);
const TTypeInfo TypeHtQuirksMode = EnumType(L"THtQuirksMode", QuirksModeNames);

const TClassInfo& THtmlViewerBase::StaticClassInfo() {
    using B = THtmlViewerBase;
    using D = TStyleDefaults;
    static constexpr TPropInfo props[] = {
        Prop<&B::BorderStyle, &B::SetBorderStyle>(L"BorderStyle", TypeHTMLBorderStyle),
        Prop<&B::Cursor, &B::SetViewerCursor>(L"Cursor", TypeCursor, crIBeam),
        Prop<&B::DefBackground, &B::SetDefBackground>(L"DefBackground", TypeColor, clBtnFace),
        Prop<&B::Default<&D::FontColor>, &B::SetDefault<&D::FontColor>>(L"DefFontColor", TypeColor, clBtnText),
        Prop<&B::Default<&D::FontName>, &B::SetDefault<&D::FontName>>(L"DefFontName", TypeFontName),
        Prop<&B::DefFontSize, &B::SetDefFontSize>(L"DefFontSize", TypeInteger, 12),
        Prop<&B::Default<&D::LinkColor>, &B::SetDefault<&D::LinkColor>>(L"DefHotSpotColor", TypeColor, clBlue),
        Prop<&B::Default<&D::HoverColor>, &B::SetDefault<&D::HoverColor>>(L"DefOverLinkColor", TypeColor, clBlue),
        Prop<&B::DefPreFontName, &B::SetDefPreFontName>(L"DefPreFontName", TypeFontName),
        Prop<&B::Default<&D::VisitedColor>, &B::SetDefault<&D::VisitedColor>>(L"DefVisitedLinkColor", TypeColor,
                                                                               clPurple),
        Prop<&B::HtOptions, &B::SetHtOptions>(L"HtOptions", TypeHtmlViewerOptions, DefaultHtOptions),
        Prop<&B::ImageCacheCount, &B::SetImageCacheCount>(L"ImageCacheCount", TypeInteger, 5),
        Prop<&B::Default<&D::MarginHeight>, &B::SetDefault<&D::MarginHeight>>(L"MarginHeight", TypeInteger, 5),
        Prop<&B::Default<&D::MarginWidth>, &B::SetDefault<&D::MarginWidth>>(L"MarginWidth", TypeInteger, 10),
        Prop<&B::QuirksMode>(L"QuirksMode", TypeHtQuirksMode),
        Prop<&B::ScrollBars, &B::SetScrollBars>(L"ScrollBars", TypeScrollStyle, int64_t(TScrollStyle::ssBoth)),
        Prop<&B::ViewImages, &B::SetViewImages>(L"ViewImages", TypeBoolean, 1),
        Prop<&B::OnMouseWheel>(L"OnMouseWheel", TypeMouseWheelEvent),
        Prop<&B::OnBitmapRequest>(L"OnBitmapRequest", TypeGetBitmapEvent),
        Prop<&B::OnFilenameExpanded>(L"OnFilenameExpanded", TypeFilenameExpanded),
        Prop<&B::OnhtStreamRequest>(L"OnhtStreamRequest", TypeGetStreamEvent),
        Prop<&B::OnImageClick>(L"OnImageClick", TypeImageClickEvent),
        Prop<&B::OnImageOver>(L"OnImageOver", TypeImageOverEvent),
        Prop<&B::OnInclude>(L"OnInclude", TypeIncludeType),
        Prop<&B::OnLink>(L"OnLink", TypeLinkType),
        Prop<&B::OnMeta>(L"OnMeta", TypeMetaType),
        Prop<&B::OnObjectTag>(L"OnObjectTag", TypeObjectTagEvent),
        Prop<&B::OnPanelCreate>(L"OnPanelCreate", TypePanelCreateEvent),
        Prop<&B::OnPanelDestroy>(L"OnPanelDestroy", TypePanelDestroyEvent),
        Prop<&B::OnPanelPrint>(L"OnPanelPrint", TypePanelPrintEvent),
        Prop<&B::OnParseBegin>(L"OnParseBegin", TypeParseEvent),
        Prop<&B::OnParseEnd>(L"OnParseEnd", TypeNotifyEvent),
        Prop<&B::OnPrinted>(L"OnPrinted", TypeNotifyEvent),
        Prop<&B::OnPrintFooter>(L"OnPrintFooter", TypePagePrinted),
        Prop<&B::OnPrintHeader>(L"OnPrintHeader", TypePagePrinted),
        Prop<&B::OnPrinting>(L"OnPrinting", TypeHTMLViewPrinting),
        Prop<&B::OnProcessing>(L"OnProcessing", TypeProcessingEvent),
        Prop<&B::OnProgress>(L"OnProgress", TypeProgressEvent),
        Prop<&B::OnScript>(L"OnScript", TypeScriptEvent),
        Prop<&B::OnSoundRequest>(L"OnSoundRequest", TypeSoundType),
    };
    static const TClassInfo info{L"THtmlViewerBase", &TWinControl::StaticClassInfo(), nullptr, props};
    return info;
}

THtmlViewerBase::THtmlViewerBase(TComponent* owner) : TWinControl(owner) {
    SetCursor(crIBeam);
    SetColor(clBtnFace);
}

void THtmlViewerBase::SetBorderStyle(THTMLBorderStyle value) {
    borderStyle_ = value;
    FrameChanged();
}

void THtmlViewerBase::SetDefBackground(TColor value) { SetColor(value); }

// A name that differs only in letter case is the same font.
void THtmlViewerBase::SetDefPreFontName(std::wstring value) {
    if (!SameText(value, defaults_.PreFontName)) defaults_.PreFontName = std::move(value);
}

void THtmlViewerBase::SetHtOptions(THtmlViewerOptions value) {
    if (value == htOptions_) return;
    htOptions_ = value;
    FrameChanged();
}

void THtmlViewerBase::SetImageCacheCount(int value) {
    imageCacheCount_ = std::clamp(value, 0, 20);
    ImageCache().SetCacheLimit(imageCacheCount_);
}

void THtmlViewerBase::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_) return;
    scrollBars_ = value;
    FrameChanged();
}

void THtmlViewerBase::SetViewImages(bool value) {
    if (value == viewImages_) return;
    viewImages_ = value;
    ViewImagesChanged();
}

void THtmlViewerBase::SetViewerCursor(TCursor value) { SetCursor(value == 2 ? crIBeam : value); }

THtmlViewerBase::TProcessing::TProcessing(THtmlViewerBase& viewer) : viewer_(viewer) {
    viewer_.processing_ = true;
    viewer_.OnProcessing(&viewer_, true);
    viewer_.OnProgress(&viewer_, TProgressStage::psStarting, 0);
}

THtmlViewerBase::TProcessing::~TProcessing() {
    viewer_.OnProgress(&viewer_, TProgressStage::psEnding, 100);
    viewer_.processing_ = false;
    viewer_.OnProcessing(&viewer_, false);
}

THtmlParseSettings THtmlViewerBase::ParseSettings(int charSet, bool notify) {
    THtmlParseSettings settings;
    settings.Defaults = StyleDefaults();
    settings.Defaults->CharSet = charSet;
    THtmlParserEvents& events = settings.Events;
    if (OnInclude)
        events.Include = [this](const std::wstring& command, const std::vector<std::wstring>& params) {
            std::unique_ptr<TBuffer> included;
            OnInclude(this, command, params, included);
            return included;
        };
    if (OnhtStreamRequest)
        events.StreamRequest = [this](const std::wstring& src, std::string& bytes) {
            OnhtStreamRequest(this, src, bytes);
            return !bytes.empty();
        };
    if (!notify) return settings;
    if (OnMeta)
        events.Meta = [this](const std::wstring& httpEq, const std::wstring& name, const std::wstring& content) {
            OnMeta(this, httpEq, name, content);
        };
    if (OnLink)
        events.Link = [this](const std::wstring& rel, const std::wstring& rev, const std::wstring& href) {
            OnLink(this, rel, rev, href);
        };
    if (OnSoundRequest)
        events.Sound = [this](const std::wstring& src, int loop) { OnSoundRequest(this, src, loop, false); };
    if (OnScript)
        events.Script = [this](const std::wstring& name, const std::wstring& type, const std::wstring& src,
                               const std::wstring& script) { OnScript(this, name, type, src, script); };
    events.Progress = [this](int percent) { ReportProgress(percent); };
    return settings;
}

void THtmlViewerBase::ReportProgress(int percent) {
    OnProgress(this, TProgressStage::psRunning, percent);
    if (processing_) busyPump_.Step();
}

TStyleDefaults THtmlViewerBase::StyleDefaults() const {
    TStyleDefaults defaults = defaults_;
    defaults.UnderlineLinks = !HasOption(htNoLinkUnderline);
    return defaults;
}

}  // namespace kf

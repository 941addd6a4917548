#pragma once
// THtmlViewerBase: what the HTML viewer publishes for its documents, its
// look and the owner's hooks: the default fonts, colours and margins a
// document starts from, the option set, the image settings, and the events
// through which the parser and the document ask the owner (meta elements,
// links, includes, sounds, scripts, style sheets, images, objects and
// panels) or tell it of loading, progress and printing. Page files set them
// by name; each has its default and is stored only when it differs.
#include <memory>
#include <string>
#include <vector>

#include "html/BusyPump.h"
#include "html/DocumentBasics.h"
#include "html/HtmlDocument.h"
#include "html/StyleList.h"
#include "ui/StdTypes.h"
#include "ui/WinControl.h"

namespace kf {

class TBitmap;
class TBuffer;
class TStringBitmapList;

enum class THTMLBorderStyle { htFocused, htNone, htSingle };
enum THtmlViewerOption {
    htOverLinksActive, htNoLinkUnderline, htPrintTableBackground, htPrintBackground, htPrintMonochromeBlack,
    htShowDummyCaret, htShowVScroll, htNoWheelMouse, htNoLinkHilite, htNoFocusRect,
};
using THtmlViewerOptions = uint32_t;  // bits by THtmlViewerOption
inline constexpr THtmlViewerOptions DefaultHtOptions = (1u << htPrintTableBackground) | (1u << htPrintMonochromeBlack);
enum class TProgressStage { psStarting, psRunning, psEnding };

extern const TTypeInfo TypeHTMLBorderStyle, TypeHtmlViewerOptions, TypeHtQuirksMode;

inline constexpr TTypeInfo TypeGetBitmapEvent = MethodType(L"TGetBitmapEvent");
inline constexpr TTypeInfo TypeFilenameExpanded = MethodType(L"TFilenameExpanded");
inline constexpr TTypeInfo TypeGetStreamEvent = MethodType(L"TGetStreamEvent");
inline constexpr TTypeInfo TypeImageClickEvent = MethodType(L"TImageClickEvent");
inline constexpr TTypeInfo TypeImageOverEvent = MethodType(L"TImageOverEvent");
inline constexpr TTypeInfo TypeIncludeType = MethodType(L"TIncludeType");
inline constexpr TTypeInfo TypeLinkType = MethodType(L"TLinkType");
inline constexpr TTypeInfo TypeMetaType = MethodType(L"TMetaType");
inline constexpr TTypeInfo TypeObjectTagEvent = MethodType(L"TObjectTagEvent");
inline constexpr TTypeInfo TypePanelCreateEvent = MethodType(L"TPanelCreateEvent");
inline constexpr TTypeInfo TypePanelDestroyEvent = MethodType(L"TPanelDestroyEvent");
inline constexpr TTypeInfo TypePanelPrintEvent = MethodType(L"TPanelPrintEvent");
inline constexpr TTypeInfo TypeParseEvent = MethodType(L"TParseEvent");
inline constexpr TTypeInfo TypePagePrinted = MethodType(L"TPagePrinted");
inline constexpr TTypeInfo TypeHTMLViewPrinting = MethodType(L"THTMLViewPrinting");
inline constexpr TTypeInfo TypeProcessingEvent = MethodType(L"TProcessingEvent");
inline constexpr TTypeInfo TypeProgressEvent = MethodType(L"ThtProgressEvent");
inline constexpr TTypeInfo TypeScriptEvent = MethodType(L"TScriptEvent");
inline constexpr TTypeInfo TypeSoundType = MethodType(L"TSoundType");

// Sender, the image source, the bitmap to show (the handler keeps it), its transparent colour.
using TGetBitmapEvent = TEvent<TypeGetBitmapEvent, TObject*, const std::wstring&, TBitmap*&, TColor&>;
// Sender, the expanded file name (the handler may change it).
using TFilenameExpanded = TEvent<TypeFilenameExpanded, TObject*, std::wstring&>;
// Sender, the source, its bytes (left empty: the viewer reads the file itself).
using TGetStreamEvent = TEvent<TypeGetStreamEvent, TObject*, const std::wstring&, std::string&>;
// Sender, the image, button, shift state, X and Y within the image.
using TImageClickEvent = TEvent<TypeImageClickEvent, TObject*, TFloatingObj*, TMouseButton, TShiftState, int, int>;
using TImageOverEvent = TEvent<TypeImageOverEvent, TObject*, TFloatingObj*, TShiftState, int, int>;
// Sender, the include command, its name=value parameters, the document to read in its place (taken over).
using TIncludeType =
    TEvent<TypeIncludeType, TObject*, const std::wstring&, const std::vector<std::wstring>&, std::unique_ptr<TBuffer>&>;
// Sender, Rel, Rev, Href of a LINK element.
using TLinkType = TEvent<TypeLinkType, TObject*, const std::wstring&, const std::wstring&, const std::wstring&>;
// Sender, HttpEq, Name, Content of a META element.
using TMetaType = TEvent<TypeMetaType, TObject*, const std::wstring&, const std::wstring&, const std::wstring&>;
// Sender, the panel, the OBJECT's attributes and PARAMs as name=value lines, WantPanel.
using TObjectTagEvent = TEvent<TypeObjectTagEvent, TObject*, TObject*, const std::vector<std::wstring>&,
                               const std::vector<std::wstring>&, bool&>;
// Sender, name, type, source, the panel.
using TPanelCreateEvent = TEvent<TypePanelCreateEvent, TObject*, const std::wstring&, const std::wstring&,
                                 const std::wstring&, TObject*>;
using TPanelDestroyEvent = TEvent<TypePanelDestroyEvent, TObject*, TObject*>;
using TPanelPrintEvent = TEvent<TypePanelPrintEvent, TObject*, TObject*, TBitmap*>;
// Sender, the document about to be parsed (the handler may replace it).
using TParseEvent = TEvent<TypeParseEvent, TObject*, std::unique_ptr<TBuffer>&>;
// Sender, the page's device context, page number, width, height, StopPrinting.
using TPagePrinted = TEvent<TypePagePrinted, TObject*, HDC, int, int, int, bool&>;
// Sender, StopPrinting.
using THTMLViewPrinting = TEvent<TypeHTMLViewPrinting, TObject*, bool&>;
using TProcessingEvent = TEvent<TypeProcessingEvent, TObject*, bool>;
using ThtProgressEvent = TEvent<TypeProgressEvent, TObject*, TProgressStage, int>;
// Sender, Name, ContentType, Src, Script of a SCRIPT element.
using TScriptEvent = TEvent<TypeScriptEvent, TObject*, const std::wstring&, const std::wstring&,
                            const std::wstring&, const std::wstring&>;
// Sender, the sound's source, Loop, Terminate (stop the sound playing).
using TSoundType = TEvent<TypeSoundType, TObject*, const std::wstring&, int, bool>;

class THtmlViewerBase : public TWinControl {
    KF_CLASS_INFO
public:
    explicit THtmlViewerBase(TComponent* owner);

    THTMLBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(THTMLBorderStyle value);
    // The page colour where the document names none; the control's colour.
    TColor DefBackground() const { return Color(); }
    void SetDefBackground(TColor value);
    const std::wstring& DefPreFontName() const { return defaults_.PreFontName; }
    void SetDefPreFontName(std::wstring value);
    THtmlViewerOptions HtOptions() const { return htOptions_; }
    void SetHtOptions(THtmlViewerOptions value);
    bool HasOption(THtmlViewerOption option) const { return (htOptions_ >> option) & 1; }
    int ImageCacheCount() const { return imageCacheCount_; }
    void SetImageCacheCount(int value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool ViewImages() const { return viewImages_; }
    void SetViewImages(bool value);
    // Cursor 2 (an old number of the text cursor) is the text cursor.
    void SetViewerCursor(TCursor value);

    // The fonts, colours and margins a document starts from.
    TStyleDefaults StyleDefaults() const;
    // How a document of this viewer is parsed: its defaults in CharSet and
    // the owner's handlers of what it includes and links; with Notify also
    // those told of its meta, link, sound and script elements and of the
    // parse's progress.
    THtmlParseSettings ParseSettings(int charSet, bool notify);
    bool IsProcessing() const { return processing_; }
    // A load's progress: told to OnProgress; while the load runs the
    // thread's windows repaint and answer other threads meanwhile.
    void ReportProgress(int percent);
    // The fields of the defaults that are published as they are.
    template <auto Field>
    auto Default() const {
        return defaults_.*Field;
    }
    template <auto Field>
    void SetDefault(std::remove_cvref_t<decltype(TStyleDefaults{}.*Field)> value) {
        defaults_.*Field = std::move(value);
    }
    int DefFontSize() const { return static_cast<int>(defaults_.FontSize); }
    void SetDefFontSize(int value) { defaults_.FontSize = value; }
    THtQuirksMode QuirksMode = THtQuirksMode::qmDetect;

    TMouseWheelEvent OnMouseWheel;
    TGetBitmapEvent OnBitmapRequest;
    TFilenameExpanded OnFilenameExpanded;
    TGetStreamEvent OnhtStreamRequest;
    TImageClickEvent OnImageClick;
    TImageOverEvent OnImageOver;
    TIncludeType OnInclude;
    TLinkType OnLink;
    TMetaType OnMeta;
    TObjectTagEvent OnObjectTag;
    TPanelCreateEvent OnPanelCreate;
    TPanelDestroyEvent OnPanelDestroy;
    TPanelPrintEvent OnPanelPrint;
    TParseEvent OnParseBegin;
    TNotifyEvent OnParseEnd, OnPrinted;
    TPagePrinted OnPrintHeader, OnPrintFooter;
    THTMLViewPrinting OnPrinting;
    TProcessingEvent OnProcessing;
    ThtProgressEvent OnProgress;
    TScriptEvent OnScript;
    TSoundType OnSoundRequest;

protected:
    // Marks a load: processing and the progress from start to end, also
    // when the load fails.
    class TProcessing {
    public:
        explicit TProcessing(THtmlViewerBase& viewer);
        ~TProcessing();
        TProcessing(const TProcessing&) = delete;
        TProcessing& operator=(const TProcessing&) = delete;

    private:
        THtmlViewerBase& viewer_;
    };

    // The viewer's image cache, sized by ImageCacheCount.
    virtual TStringBitmapList& ImageCache() = 0;
    // The document's show-images setting changed: lay out again.
    virtual void ViewImagesChanged() = 0;
    // The scroll bars' setting or the border changed.
    virtual void FrameChanged() = 0;

private:
    TStyleDefaults defaults_{.FontName = L"Times New Roman", .PreFontName = L"Courier New", .FontColor = clBtnText};
    THTMLBorderStyle borderStyle_ = THTMLBorderStyle::htFocused;
    THtmlViewerOptions htOptions_ = DefaultHtOptions;
    int imageCacheCount_ = 5;
    TScrollStyle scrollBars_ = TScrollStyle::ssBoth;
    bool viewImages_ = true;
    bool processing_ = false;
    TBusyPump busyPump_;
};

}  // namespace kf

#pragma once
// The form designer component and the loader of form files: a designer
// reads a form file into its designed form. Form files are a resource
// header and a binary component stream (or, with IsText, the text form);
// the stream is converted to text and back before any component is made,
// so a damaged file fails before the form changes.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "ui/Bitmap.h"
#include "ui/Form.h"
#include "ui/Reader.h"
#include "ui/StringList.h"

namespace kf {

class EFormDesigner : public EEngineError {
    using EEngineError::EEngineError;
};

inline constexpr TTypeInfo TypeReaderError = MethodType(L"TReaderError");
// Reader, Message, var Handled.
using TReaderError = TEvent<TypeReaderError, TReader*, const std::wstring&, bool&>;

enum class TMessageProcessor { mpEvent, mpHook };
enum class TChildrenMode { cmNone, cmNormal, cmRecurse };
enum class TProtectMode { pmUnselect, pmLockKeyboard };
enum class TGrabMode { gmMiddle, gmInside, gmOutside };
enum class TMoveLimitMode { lmCursor, lmControls };
enum class TEditBehaviour {
    ebDefault, ebTransparent, ebLocked, ebProtected, ebDefaultRuntime, ebTransparentRuntime, ebLockedRuntime
};
// Grab positions 1..8: left-top, left-middle, left-bottom, middle-top,
// middle-bottom, right-top, right-middle, right-bottom (0: none, a move).
using TGrabPositions = uint32_t;  // bits by position
inline constexpr TGrabPositions AllGrabPositions = 0x1FF;
enum TAlignmentPaletteOption { apAutoShow, apStayOnTop, apShowHints, apFlatButtons };
using TAlignmentPaletteOptions = uint32_t;  // bits by option
enum TLinePosition { lpLeft, lpTop, lpRight, lpBottom };
using TLinePositions = uint32_t;  // bits by TLinePosition

inline constexpr TTypeInfo TypeControlNotifyEvent = MethodType(L"TControlNotifyEvent");
inline constexpr TTypeInfo TypeValidateSelectionEvent = MethodType(L"TValidateSelectionEvent");
inline constexpr TTypeInfo TypeComponentBehaviourEvent = MethodType(L"TComponentBehaviourEvent");
inline constexpr TTypeInfo TypeMoveLimitEvent = MethodType(L"TMoveLimitEvent");
inline constexpr TTypeInfo TypeSizeLimitEvent = MethodType(L"TSizeLimitEvent");
inline constexpr TTypeInfo TypeCustomizeGrabsEvent = MethodType(L"TCustomizeGrabsEvent");
inline constexpr TTypeInfo TypeComponentTextEvent = MethodType(L"TComponentTextEvent");
inline constexpr TTypeInfo TypeRectEvent = MethodType(L"TRectEvent");
inline constexpr TTypeInfo TypeFormEvent = MethodType(L"TFormEvent");
using TControlNotifyEvent = TEvent<TypeControlNotifyEvent, TObject*, TControl*>;
using TValidateSelectionEvent = TEvent<TypeValidateSelectionEvent, TObject*, TControl*, bool&>;
using TComponentBehaviourEvent = TEvent<TypeComponentBehaviourEvent, TObject*, TComponent*, TEditBehaviour&>;
using TMoveLimitEvent = TEvent<TypeMoveLimitEvent, TObject*, TControl*, RECT&>;
using TSizeLimitEvent = TEvent<TypeSizeLimitEvent, TObject*, TControl*, POINT&, POINT&>;
using TCustomizeGrabsEvent = TEvent<TypeCustomizeGrabsEvent, TObject*, TGrabPositions&, TGrabPositions&>;
using TComponentTextEvent = TEvent<TypeComponentTextEvent, TObject*, TComponent*, std::wstring&>;
using TRectEvent = TEvent<TypeRectEvent, TObject*, RECT&>;
using TFormEvent = TEvent<TypeFormEvent, TObject*, TCustomForm*>;
inline constexpr TTypeInfo TypeComponentBitmapEvent = MethodType(L"TComponentBitmapEvent");
inline constexpr TTypeInfo TypeComponentEditableEvent = MethodType(L"TComponentEditableEvent");
using TComponentBitmapEvent = TEvent<TypeComponentBitmapEvent, TObject*, TComponent*, TBitmap*>;
using TComponentEditableEvent = TEvent<TypeComponentEditableEvent, TObject*, TComponent*, bool&>;
inline constexpr TTypeInfo TypeComponentPopupEvent = MethodType(L"TComponentPopupEvent");
inline constexpr TTypeInfo TypeDesignerMessageEvent = MethodType(L"TDesignerMessageEvent");
using TComponentPopupEvent = TEvent<TypeComponentPopupEvent, TObject*, bool&>;
using TDesignerMessageEvent = TEvent<TypeDesignerMessageEvent, TObject*, MSG&>;

class TGrabHandles;
class TfrmAlignmentPalette;
class TComponentContainer;
class TDesignerHintWindow;
class TTimer;

// One rule list (locked, protected or transparent controls): names of
// controls, each possibly qualified by its owners' names ("Form.Panel.OK"),
// compared without regard to case.
struct TControlRule {
    TStringList Names;
    bool Inverse = false;
    TChildrenMode Children = TChildrenMode::cmNone;
};

// Posted to the designed form to pop the designer's context menu up once the
// right button's release is handled.
inline constexpr UINT DesignerPopupMessage = 2025;
// Asked of a control under a left click (with the click's parameters): a
// non-zero answer leaves the click to the control.
inline constexpr UINT DesignHitTestMessage = 45084;

class TCustomFormDesigner : public TComponent {
    KF_CLASS_INFO
public:
    explicit TCustomFormDesigner(TComponent* owner);
    ~TCustomFormDesigner() override;

    // The explicitly assigned form, else the owner when it is a form.
    TCustomForm* DesignedForm() const;
    void SetDesignedForm(TCustomForm* form);
    bool ClearBeforeLoad() const { return clearBeforeLoad_; }
    void SetClearBeforeLoad(bool clear) { clearBeforeLoad_ = clear; }
    // Components that are no controls show, while the designer is active,
    // as component containers on the form (true creates the missing ones,
    // false frees them all).
    bool ShowNonVisual() const { return showNonVisual_; }
    void SetShowNonVisual(bool show);
    // Containers show their component's name below them.
    bool ShowComponentCaptions() const { return showComponentCaptions_; }
    void SetShowComponentCaptions(bool show);

    // Frees every component the designed form owns, except this designer
    // (deactivating the designer meanwhile).
    void ClearForm();
    // Reads FileName into the designed form (nothing without one). The
    // root's name, made unique among the global components, becomes the
    // form's; its children become components owned by the form. Raises on
    // a file that cannot be opened, a header that fits neither form and a
    // damaged stream ("Invalid stream format"), leaving the form as it was.
    void LoadFormFromFile(const std::wstring& fileName, bool isText);
    // Writes the designed form as a form file that LoadFormFromFile reads
    // again: a 16-bit resource header and the binary stream, or with IsText
    // the text form in UTF-8. Neither this designer nor the components the
    // form had before its file was read (the page form's own) are written.
    // The root keeps the class its file named (the page's, which the form
    // that shows it in the designer need not have).
    // The file is replaced atomically; raises EFormDesigner without a form.
    void SaveFormToFile(const std::wstring& fileName, bool isText) const;

    // Interactive editing. Activation raises EFormDesigner unless the owner
    // is a form; while active, a thread message hook routes every retrieved
    // message through ProcessMessage before its window sees it.
    bool Active() const { return active_; }
    void SetActive(bool active);
    TMessageProcessor MessageProcessor() const { return messageProcessor_; }
    void SetMessageProcessor(TMessageProcessor processor);

    // The selection, primary first.
    int ControlCount() const { return static_cast<int>(selection_.size()); }
    TControl* Controls(int index) const;
    TControl* SelectedControl() const { return selection_.empty() ? nullptr : selection_.front(); }
    // The primary, or the component of a primary component container.
    TComponent* SelectedComponent() const;
    int IndexOfSelected(const TComponent* component) const;
    void Select(TControl* control);
    // Selects Component alone (one that is no control through its
    // container), then tells of the selection change.
    void SelectComponent(TComponent* component);
    void ClearSelection();
    void AddToSelection(TControl* control);
    void RemoveFromSelection(TControl* control);
    // Drops controls of another parent than Control's (and locked ones when
    // DropLocked); answers whether the last one dropped was locked.
    bool KeepSiblingSelection(TControl* control, bool dropLocked);
    POINT SelectionOrigin() const;
    TControl* FindNextControl(bool forward) const;

    // The containers of the form's components that are no controls, menu
    // items or designers, unless OnComponentEditable refuses one.
    void ShowNonVisualContainers();
    void HideNonVisualContainers();
    void UpdateContainerCaptions();
    // The container that stands for Component on the designed form, or none.
    TComponentContainer* FindContainer(const TComponent* component) const;
    // Container's component is being freed: the container leaves the
    // selection and is freed.
    void DropContainer(TComponentContainer* container);
    // The windowed control of the form (owned by it or by its components)
    // that has Window and a designable parent, or none.
    TWinControl* FindControlByHandle(HWND window) const;
    // Window is the designed form's or one of its windowed components'.
    bool IsFormWindow(HWND window) const;

    // The hint beside the pointer: kind 0 the component hint (with
    // ShowComponentHint), 1 a position and 2 a size (with ShowMoveSizeHint).
    void ShowDesignerHint(const std::wstring& text, int kind);
    void HideDesignerHint();
    TDesignerHintWindow& HintWindow() const { return *hint_; }
    bool ShowMoveSizeHint() const { return showMoveSizeHint_; }
    void SetShowMoveSizeHint(bool show);
    bool ShowComponentHint() const { return showComponentHint_; }
    void SetShowComponentHint(bool show);

    bool IsDesignableControl(const TControl* control) const;
    bool IsLocked(const TControl* control) const;
    bool IsProtected(const TControl* control) const;
    bool IsTransparent(const TControl* control) const;

    // Alignment modes: 0 none, 1 left/top, 2 centres, 3 right/bottom,
    // 4 space equally, 5 centre in the window.
    void AlignControls(int horizontal, int vertical);
    void AlignToGrid(TControl* control);
    TfrmAlignmentPalette& AlignmentPaletteForm() const { return *palette_; }
    void ShowAlignmentPalette();

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate() { updateCount_ = std::max(0, updateCount_ - 1); }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    TProtectMode ProtectMode() const { return protectMode_; }
    // Switching to pmUnselect while the focus is on a control of the form
    // clears the selection.
    void SetProtectMode(TProtectMode mode);

    // The published settings (defaults as the property table declares).
    TControlRule Locked, Protected, Transparent;
    bool SnapToGrid = false, SnapToGridKey = false, KeySelect = true, KeyMove = true, MultiSelect = true;
    bool EnableAxisDrag = false, DirectMove = false;
    TMoveLimitMode MoveLimitMode = TMoveLimitMode::lmCursor;
    TColor NormalGrabBorder = clBlack, NormalGrabFill = clBlack, MultiGrabBorder = clGray, MultiGrabFill = clGray;
    TColor LockedGrabBorder = clBlack, LockedGrabFill = clGray;
    int GridStep() const { return gridStep_; }
    void SetGridStep(int step);
    int GrabSize() const { return grabSize_; }
    void SetGrabSize(int size);
    TGrabMode GrabMode() const { return grabMode_; }
    void SetGrabMode(TGrabMode mode);
    // The handles and selection markers show these pictures instead of the
    // drawn squares while UseGrabGlyphs is set; their pixels of the
    // transparent colour are left out. Kind 0 normal, 1 multi, 2 locked.
    bool UseGrabGlyphs() const { return useGrabGlyphs_; }
    void SetUseGrabGlyphs(bool use);
    TColor GrabsTransparentColor() const { return grabsTransparentColor_; }
    void SetGrabsTransparentColor(TColor color);
    TBitmap& GrabGlyph(int kind) { return glyphs_[kind]; }
    const TBitmap& GrabGlyph(int kind) const { return glyphs_[kind]; }
    bool DisplayGrid() const { return displayGrid_; }
    void SetDisplayGrid(bool display);
    // Lines along the edges that a dragged selection shares with other
    // controls, in the side's colour over DesignerColor.
    bool AlignmentEntireForm = false;
    TLinePositions AlignmentLines = 0;
    TColor AlignmentColorLeft = clGray, AlignmentColorTop = clGray, AlignmentColorRight = clGray,
           AlignmentColorBottom = clGray;
    int AlignmentLineWidth = 1;
    TColor DesignerColor = clNone, GridColor = clNone;
    // The menu a right click on a control or the form pops up.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    TAlignmentPaletteOptions AlignmentPalette() const { return paletteOptions_; }
    void SetAlignmentPalette(TAlignmentPaletteOptions options);
    TWinControl* DesignControl() const { return designControl_; }
    void SetDesignControl(TWinControl* control);

    TReaderError OnReadError;
    TNotifyEvent OnChange, OnSelectionChange, OnActivate, OnDeactivate;
    TControlNotifyEvent OnMoveSizeControl, OnSelectControl, OnAddControl, OnDeleteControl, OnControlDblClick;
    TValidateSelectionEvent OnValidateSelection;
    TComponentBehaviourEvent OnEditBehaviour;
    TMoveLimitEvent OnMoveLimit;
    // The rubber band's rectangle in its parent's client coordinates, which
    // the handler may change, before the controls it meets are selected.
    TRectEvent OnEndSelecting;
    // The alignment palette, about to show.
    TFormEvent OnShowAlignmentPalette;
    TSizeLimitEvent OnSizeLimit;
    TCustomizeGrabsEvent OnCustomizeGrabs;
    TKeyEvent OnKeyDown, OnKeyUp;
    TComponentTextEvent OnComponentCaption, OnComponentHint;
    TComponentBitmapEvent OnComponentBitmap;
    TComponentEditableEvent OnComponentEditable;
    TComponentPopupEvent OnContextPopup;
    TDesignerMessageEvent OnMessage;

    // Published parts of the glyphs and the rule lists.
    template <TControlRule TCustomFormDesigner::*Rule>
    TStringList* RuleNames() const { return const_cast<TStringList*>(&(this->*Rule).Names); }
    template <TControlRule TCustomFormDesigner::*Rule>
    bool RuleInverse() const { return (this->*Rule).Inverse; }
    template <TControlRule TCustomFormDesigner::*Rule>
    void SetRuleInverse(bool inverse) {
        (this->*Rule).Inverse = inverse;
        RuleListChanged(nullptr);
    }
    template <TControlRule TCustomFormDesigner::*Rule>
    TChildrenMode RuleChildren() const { return (this->*Rule).Children; }
    template <TControlRule TCustomFormDesigner::*Rule>
    void SetRuleChildren(TChildrenMode mode) {
        (this->*Rule).Children = mode;
        RuleListChanged(nullptr);
    }
    template <int Kind>
    TBitmap* GlyphObject() const { return const_cast<TBitmap*>(&glyphs_[Kind]); }

    // The message processor: answers true when the message was consumed
    // (the caller then turns it into a null message).
    virtual bool ProcessMessage(MSG& msg);
    // How the designers' road hands a message to this designer: through
    // ProcessMessage, again for a button release met while busy.
    bool RouteMessage(MSG& msg);
    // Run by the application's idle handler while the designer is active:
    // controls added meanwhile join the design state, components added
    // meanwhile get containers, and the focus leaves the edited controls.
    void DesignerIdle();
    // Draws one handle image: kind 0 normal, 1 multi, 2 locked.
    virtual void DrawGrab(HDC dc, const RECT& rect, int kind) const;
    virtual TEditBehaviour GetEditBehaviour(TComponent* component);
    // "Name: Class" of Component (of a container's component), as
    // OnComponentHint leaves it; empty for none and for a grab handle.
    virtual std::wstring GetComponentHint(TComponent* component);
    void UpdateSelectionView();

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoMoveSizeControl();
    virtual void DoChange();
    virtual void DoSelectControl(TControl* control);
    virtual void DoSelectionChange();
    virtual void DoAddControl(TControl* control) { OnAddControl(this, control); }
    virtual void DoDeleteControl(TControl* control) { OnDeleteControl(this, control); }
    virtual bool DoValidateSelection(TControl* control);
    int UpdateCount() const { return updateCount_; }

private:
    friend class TGrabHandles;
    friend class TGrabHandle;
    friend class TRFInspector;
    enum class TMouseOperation { None, MoveSize, RubberBand };
    // A dragged rectangle with its corners ordered (left <= right, top <= bottom).
    static RECT Ordered(RECT r);

    void Activate();
    void Deactivate();
    void JoinRoads();
    void LeaveRoads();
    void SetDesignState(bool designing);
    bool MarkDesignedControls(bool designing);
    static LRESULT CALLBACK DesignerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR id, DWORD_PTR data);
    void EraseGrid(HDC dc);
    bool RuleHolds(const TControlRule& rule, const TControl* control) const;
    bool NameListed(const TStringList& names, const TControl* control) const;
    void RuleListChanged(TObject*);
    void AddMissingContainers();
    void ComponentHintTiming(TControl* control);
    void RestartHintTimer(unsigned interval);
    void HintTimerTick(TObject*);
    void ClearFocusedControl();
    void GlyphChanged(TObject*);
    void SetHintControl(TControl* control);
    // Ends the free notification of Component unless the designer still
    // keeps it in one of its fields.
    void Unlink(TComponent* component);
    void DrawSelectionMarkers();
    void DrawSelectionMarker(TControl* control);

    // Mouse and keys (DesignerInput.cpp).
    TControl* ControlAtMouse(HWND window, POINT screen) const;
    bool InDesignArea(HWND window) const;
    bool LeftButtonDown(const MSG& msg);
    bool MouseMove(const MSG& msg);
    bool LeftButtonUp(const MSG& msg);
    bool RightButtonDown(const MSG& msg);
    bool RightButtonUp(const MSG& msg);
    bool DoubleClick(const MSG& msg);
    bool InsideProtected(HWND window) const;
    void PopupContextMenu();
    void SetMouseCursor(const MSG& msg, TControl* control);
    RECT DragLimit(TControl* primary, POINT cursor);
    void ShowDragHint();
    void DrawAlignmentLines(HDC dc, RECT box, TWinControl* surface);
    bool KeyDown(MSG& msg);
    void StartRubberBand(HWND window, POINT cursor);
    void EndRubberBand();
    void Drag(POINT cursor);
    void MoveAtOnce(TControl* primary, POINT cursor, bool snap);
    void KeepProportions(RECT& r) const;
    void KeepInParent(RECT& r, const RECT& client) const;
    void ApplyDrag();
    void DrawDragFrames();
    void DrawRubberBand();
    void EndMouseOperation();
    void MoveSelectionByKey(uint16_t key, int mode);
    void LimitBoundsRect(TControl* control, RECT& rect, int mode);
    void LimitSize(TControl* control, RECT& r);
    RECT SnapEdges(RECT r, int grab) const;

    TCustomForm* designedForm_ = nullptr;
    // Names of the components the form owned when its file was read.
    std::vector<std::wstring> formOwn_;
    // The class the file read last named for its root.
    std::wstring fileRootClass_;
    bool clearBeforeLoad_ = true;
    bool showNonVisual_ = true;
    bool showComponentCaptions_ = false;
    // The form's count of insertions when the containers were last made.
    uint64_t containersFor_ = 0;
    bool showMoveSizeHint_ = true, showComponentHint_ = false;
    TDesignerHintWindow* hint_ = nullptr;
    TTimer* hintTimer_ = nullptr;
    TControl* hintControl_ = nullptr;  // last under the pointer
    bool active_ = false;
    bool modified_ = false;
    TProtectMode protectMode_ = TProtectMode::pmUnselect;
    TMessageProcessor messageProcessor_ = TMessageProcessor::mpEvent;
    int gridStep_ = 8, grabSize_ = 5;
    TGrabMode grabMode_ = TGrabMode::gmMiddle;
    bool displayGrid_ = false;
    bool useGrabGlyphs_ = false;
    TColor grabsTransparentColor_ = clBlack;
    TBitmap glyphs_[3];
    TAlignmentPaletteOptions paletteOptions_ = (1u << apStayOnTop) | (1u << apShowHints);
    TWinControl* designControl_ = nullptr;
    int updateCount_ = 0;
    int busy_ = 0;
    std::vector<TControl*> selection_;
    TGrabHandles* grabs_ = nullptr;
    TfrmAlignmentPalette* palette_ = nullptr;

    TMouseOperation operation_ = TMouseOperation::None;
    int dragGrab_ = 0;     // 0 moving, 1..8 sizing by that handle
    POINT dragStart_{};    // screen cursor where the operation began
    POINT lastCursor_{};
    RECT dragRect_{};      // the primary's bounds after the drag
    RECT startBounds_{};
    bool framesShown_ = false;
    POINT buttonDown_{};   // screen cursor at the last button press
    TControl* rightClickTarget_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    RECT band_{};          // screen coordinates
    TWinControl* bandParent_ = nullptr;
    bool bandShown_ = false;
};

class TFormDesigner : public TCustomFormDesigner {
    KF_CLASS_INFO
public:
    using TCustomFormDesigner::TCustomFormDesigner;
};

// The reader of form files: lenient unless the designer's OnReadError says
// otherwise, and naming each component by RepairComponentName.
class TFDReader : public TReader {
public:
    TFDReader(std::span<const uint8_t> stream, TCustomFormDesigner* designer)
        : TReader(stream), designer_(designer) {}
    TCustomFormDesigner* Designer() const { return designer_; }

protected:
    bool Error(const std::wstring& message) override;
    void SetName(TComponent& component, const std::wstring& name) override;

private:
    TCustomFormDesigner* designer_;
};

// Names Component RequestedName, or, while its owner has a component of
// that name, its class name without the first letter and a number from 2
// up; a name that cannot be given leaves it unnamed. Then the same for the
// components it owns, with the same RequestedName. An empty RequestedName
// leaves everything as it is.
void RepairComponentName(TComponent& component, const std::wstring& requestedName);

// Where the component stream of a form file starts, judged from the file's
// first (at most 255) bytes: after a 32-bit resource file's first entry or
// after a 16-bit resource header; raises EReadError "Invalid stream format"
// when neither fits.
uint64_t ComponentStreamOffset(std::span<const uint8_t> head);

// Test seam: the query for the thread's active window, under which a designer
// edits its form. The activation is shared by every program on the desktop,
// so a test that posts input answers its own form. Null restores the
// system's GetActiveWindow.
using TActiveWindowQuery = HWND(WINAPI*)();
void SetActiveWindowQuery(TActiveWindowQuery query);

// Test seam: how a drag confines the pointer. Confining grabs the pointer
// of the whole display, and Wine ends a program whose grab fails while
// another program on the same display holds one, so tests that run beside
// others replace it. Null restores the system's ClipCursor.
using TCursorClip = BOOL(WINAPI*)(const RECT*);
void SetCursorClip(TCursorClip clip);

}  // namespace kf

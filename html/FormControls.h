#pragma once
// The controls of HTML forms: each INPUT, SELECT or TEXTAREA is an object
// that stands in the text flow and owns a real window control (edit box,
// button, check box, radio button, list box, combo box, memo) which the
// viewer places over the painted page. The object keeps the element's
// attributes and its initial value; its kind says how it sizes itself, what
// it submits, how it resets and how it notices a change. The windows exist
// (and keep their state) before they have a parent, so layout and the form
// logic run without a viewer.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "html/ControlText.h"
#include "html/DocumentBasics.h"
#include "html/HtmlForm.h"
#include "html/HtmlSymbols.h"
#include "html/StyleProperties.h"

namespace kf {

class IHtmlDevice;
class TWinControl;
class TEdit;
class TButton;
class TCheckBox;
class TListBox;
class TComboBox;
class TMemo;
class TFormRadioButton;
class TImageObj;

// Where a window made for a control finds its control object; cleared
// when the object goes before the window's last messages.
struct TFormWindowLink {
    TFormControlObj* FormOwner = nullptr;
};

// Off the visible area: where a window waits until a paint places it.
inline constexpr int kParkedLeft = -4000;

class TFormControlObj : public TIDObject {
public:
    TFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes, TPropsPtr style);
    ~TFormControlObj() override;
    TFormControlObj(const TFormControlObj&) = delete;
    TFormControlObj& operator=(const TFormControlObj&) = delete;

    // The window control; null for kinds without one.
    TWinControl* TheControl() const { return window_.get(); }
    virtual bool Hidden() const { return false; }
    // Width and Height from the content and the style, measured on Device.
    virtual void SizeControl(IHtmlDevice& device) {}
    virtual bool SubmissionItem(int index, std::wstring& item) { return false; }
    virtual void ResetValue() {}
    // Remembers the value at focus time; CheckChanged raises the change
    // event when it differs now.
    virtual void SaveValue() {}
    virtual void CheckChanged() {}
    void ApplyStyle(const TProperties& style);
    // A picture of the control with its top left at (X, Y), for a printed
    // page (and wherever the control has no window on the page); 1-pixel
    // black lines on a 1-bit device.
    virtual void DrawForPrint(HDC dc, int x, int y) {}
    // Pixels the control sits below its place in the line.
    virtual int DropBelowLine() const { return 0; }
    // The focus rectangle around the control placed at (Left, Top) while it
    // has the focus; false for kinds that show their focus themselves.
    virtual bool FocusFrame(int left, int top, RECT& frame) const { return false; }
    void SetValue(const std::wstring& value) { Value = value; }

    // The window goes into Parent, out of sight until a paint places it.
    void Attach(TWinControl& parent);
    // A paint put the control at (X, Y) of its parent's client area.
    void ShowAt(int x, int y);
    // Where an out-of-line control stands whose place in the line is InLine,
    // in a containing block whose padding box is Container.
    POINT PlacedAt(POINT inLine, const RECT& container) const;
    // Out of its line with a top offset: it stands where layout puts it,
    // whether its line shows (or prints on the same page) or not.
    bool PlacedByOffsets() const { return OutOfLine && OffsetTop != AutoValue; }
    // At layout, in document points: such a control takes its place from
    // Container (or Page); its place in its line is InLine.
    void LayOut(const RECT* container, const RECT& page, POINT inLine);
    // Out of sight but still reachable by the keyboard.
    void Park();
    int TotalWidth() const { return HSpaceLeft + Width + HSpaceRight; }

    void EnterHandler();
    void ExitHandler();
    void ClickHandler();
    // Window messages of the control's window before and after its own
    // handling; true from BeforeMessage takes the message with Result.
    virtual bool BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    virtual void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam);

    ThtDocument& Document;
    ThtmlForm& Form;
    TPropsPtr Style;
    std::vector<std::wstring> AttributeLines;
    std::wstring Name, ID, Title, Value;
    std::wstring OnBlurMessage, OnChangeMessage, OnClickMessage, OnFocusMessage;
    int VertAlign = kAlignBottom;
    int HSpaceLeft = 0, HSpaceRight = 0, VSpaceTop = 1, VSpaceBottom = 1;
    int BorderTop = 0, BorderBottom = 0;
    int StyleHeight = 0, StyleWidth = 0;
    bool PercentWidth = false;
    bool HasBorderStyle = false;
    bool Disabled = false;
    bool ReadOnly = false;
    TColor BackColor = clNone;
    int Width = 0, Height = 0;
    bool Active = false;
    // display: none or visibility: hidden: the window never shows, and the
    // keyboard does not reach it.
    bool Invisible = false;
    bool Placed = false;
    int PlacedY = 0;
    // position: absolute or fixed: the control takes no room in its line.
    // It stands at its left (else right) and top offsets from its containing
    // block, the page for fixed; without them it keeps its place in the line.
    bool OutOfLine = false, FixedPlace = false;
    int OffsetLeft = 0, OffsetTop = 0, OffsetRight = 0;  // AutoValue: none
    // Offsets stay within this, as sizes within kMaxExtent, so that the
    // container's place and the scroll added to them stay an int.
    static constexpr int kMaxOffset = 1000000;
    // The place LayOut found (document points).
    bool LaidOut = false;
    POINT LaidOutAt{};

    // The box and the window's size, each side within what GDI takes.
    void SetSize(int width, int height);
protected:
    // The control takes Window as its window control.
    template <class W>
    W& Own(std::unique_ptr<W> window) {
        W& result = *window;
        link_ = window.get();
        link_->FormOwner = this;
        window_ = std::move(window);
        PrepareWindow();
        return result;
    }
    // The style's font; null when there is no style.
    const TMyFont* StyleFont() const;
    // The window, a control of Kind, shows Text in the style's face, or
    // where Wine's controls cannot place Text in it, in a face that can
    // (NativeControlText); where none can, and in Wine's edit, HandedText
    // keeps the marks apart from ligatures.
    void FitFaceToText(std::wstring_view text, TNativeControl kind = TNativeControl::Drawn);
    // What the window is handed for Text, a line of the text the face was
    // fitted to.
    std::wstring HandedText(const std::wstring& text) const;
    // The face fitted to the page's Text, what the window is handed for it;
    // PageText reads that back as the page's text, and what the user
    // changed without the non-joiners the edit was handed.
    std::wstring ShownText(const std::wstring& text, TNativeControl kind = TNativeControl::Drawn);
    std::wstring PageText(const std::wstring& shown) const;
    // Selects the style's font on Device; the height of its text.
    int SelectStyleFont(IHtmlDevice& device) const;
    // The colour of the control's field: its style's background or the window colour.
    TColor FieldColor() const { return BackColor == clNone ? clWindow : BackColor; }
    void RaiseChange();
    bool Has(Symbol attribute) const { return attributes_.Find(attribute) != nullptr; }
    const TAttribute* Find(Symbol attribute) const { return attributes_.Find(attribute); }

private:
    void PrepareWindow();
    void ReadAttributes();

    TAttributeList attributes_;
    std::wstring shown_, page_;
    bool marksApart_ = false, everyMark_ = false;
    LOGFONTW apartFont_{};  // the font the marks go apart in
    SIZE asked_{-1, -1};  // the window's size as last asked for
    std::unique_ptr<TWinControl> window_;
    TFormWindowLink* link_ = nullptr;
};

class THiddenFormControlObj : public TFormControlObj {
public:
    using TFormControlObj::TFormControlObj;
    bool Hidden() const override { return true; }
    bool SubmissionItem(int index, std::wstring& item) override;
};

// An INPUT TYPE=image: shown by its image; a click there submits the form
// with the click position. Its window is a 1 x 1 button that only takes
// the focus, so that the keyboard reaches the input (Enter or Space click
// it at the last position).
class TImageFormControlObj : public TFormControlObj {
public:
    TImageFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes, TPropsPtr style);
    bool SubmissionItem(int index, std::wstring& item) override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The viewer sets PendingX and PendingY (the point within the image) first.
    void ImageClick();

    TButton* FocusButton;
    TImageObj* ImageObj = nullptr;  // the image that shows the input
    int ClickX = -1, ClickY = -1;
    int PendingX = 0, PendingY = 0;
};

// Text and password inputs, and the text part of a file input.
class TEditFormControlObj : public TFormControlObj {
public:
    TEditFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes, TPropsPtr style);
    void SizeControl(IHtmlDevice& device) override;
    bool SubmissionItem(int index, std::wstring& item) override;
    void ResetValue() override;
    void SaveValue() override;
    void CheckChanged() override;
    bool BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawForPrint(HDC dc, int x, int y) override;
    std::wstring Text() const;
    void SetText(const std::wstring& text);

    TEdit* EditControl;
    std::wstring SavedText;
    int EditSize = 15;  // SIZE in characters
};

enum TButtonKind { bkSubmit, bkReset, bkPlain, bkBrowse };

class TButtonFormControlObj : public TFormControlObj {
public:
    TButtonFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes, TPropsPtr style,
                          const std::wstring& type);
    void SizeControl(IHtmlDevice& device) override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawForPrint(HDC dc, int x, int y) override;
    void ButtonClick();

    TButton* ButtonControl;
    TButtonKind ButtonKind = bkPlain;
    TEditFormControlObj* FileEdit = nullptr;  // the edit of a file input
};

// Check boxes and radio buttons: name=value while checked, the checked
// state as the value, arrow keys for the form.
class TToggleFormControlObj : public TFormControlObj {
public:
    TToggleFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                          TPropsPtr style);
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;
    bool SubmissionItem(int index, std::wstring& item) override;
    void ResetValue() override { SetChecked(InitiallyChecked); }
    void SaveValue() override { SavedChecked = Checked(); }
    void CheckChanged() override;
    bool BeforeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    bool SavedChecked = false;
    bool InitiallyChecked = false;
};

class TCheckBoxFormControlObj : public TToggleFormControlObj {
public:
    TCheckBoxFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                            TPropsPtr style);
    void SizeControl(IHtmlDevice& device) override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawForPrint(HDC dc, int x, int y) override;
    int DropBelowLine() const override { return 1; }
    bool FocusFrame(int left, int top, RECT& frame) const override;
    bool Checked() const override;
    void SetChecked(bool checked) override;

    TCheckBox* CheckBoxControl;
};

class TRadioButtonFormControlObj : public TToggleFormControlObj {
public:
    TRadioButtonFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                               TPropsPtr style);
    void SizeControl(IHtmlDevice& device) override;
    // The user checked the button: the rest of its group is cleared.
    void RadioClick();
    void DrawForPrint(HDC dc, int x, int y) override;
    int DropBelowLine() const override { return 2; }
    bool FocusFrame(int left, int top, RECT& frame) const override;
    bool Checked() const override;
    void SetChecked(bool checked) override;
    void SetTabStop(bool stop);

    TFormRadioButton* RadioControl;
};

struct TOptionObj {
    std::wstring Text, Value;
    bool Selected = false;
    std::vector<std::wstring> OptionAttributes;  // name=value lines
};

class TOptionsFormControlObj : public TFormControlObj {
public:
    TOptionsFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                           TPropsPtr style);
    // An OPTION: its value is the VALUE line of Attributes when not empty,
    // else the text (an empty text is one blank).
    void AddOption(std::wstring text, bool selected, std::vector<std::wstring> attributes);
    // Empty, or false, for an index off the list.
    std::wstring OptionValue(int index) const;
    bool OptionSelected(int index) const;

    std::vector<TOptionObj> Options;
    int ListSize = -1;  // SIZE; -1 when absent

protected:
    // The face fitted to the options' texts, each handed as HandedText gives it.
    void FitFaceToOptions();
    // The widest option text on Device (3 at least).
    int MaxOptionWidth(IHtmlDevice& device) const;
};

class TListBoxFormControlObj : public TOptionsFormControlObj {
public:
    TListBoxFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                           TPropsPtr style);
    void SizeControl(IHtmlDevice& device) override;
    bool SubmissionItem(int index, std::wstring& item) override;
    void ResetValue() override;
    void SaveValue() override;
    void CheckChanged() override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawForPrint(HDC dc, int x, int y) override;

    static constexpr int kSavedSelections = 51;
    TListBox* ListControl;
    int SavedCount = 0;
    std::vector<bool> SavedSelected;
};

class TComboFormControlObj : public TOptionsFormControlObj {
public:
    TComboFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                         TPropsPtr style);
    void SizeControl(IHtmlDevice& device) override;
    bool SubmissionItem(int index, std::wstring& item) override;
    void ResetValue() override;
    void SaveValue() override;
    void CheckChanged() override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawForPrint(HDC dc, int x, int y) override;

    TComboBox* ComboControl;
    int SavedIndex = -1;
};

class TTextAreaFormControlObj : public TFormControlObj {
public:
    enum TWrapMode { wrapOff, wrapSoft, wrapHard };
    TTextAreaFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                            TPropsPtr style);
    void SizeControl(IHtmlDevice& device) override;
    bool SubmissionItem(int index, std::wstring& item) override;
    void ResetValue() override;
    void SaveValue() override;
    void CheckChanged() override;
    void AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawForPrint(HDC dc, int x, int y) override;
    // The parser's text of the element, appended to the initial text.
    void AddText(const std::wstring& text) { InitialText += text; }
    std::wstring Text() const;

    TMemo* MemoControl;
    std::wstring SavedText, InitialText;
    TWrapMode WrapMode = wrapSoft;
    int Rows = 5, Cols = 30;
};

// What an INPUT, SELECT or TEXTAREA makes: Main, owned by Form, and the
// controls the text shows in their order (none for hidden and image
// inputs; a file input's edit and its browse button).
struct TNewFormControls {
    TFormControlObj* Main = nullptr;
    std::vector<TFormControlObj*> Shown;
};
TNewFormControls CreateFormControls(Symbol element, ThtDocument& document, ThtmlForm& form,
                                    const TAttributeList& attributes, TPropsPtr style);

}  // namespace kf

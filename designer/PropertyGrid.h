#pragma once
// The inspector grid: an owner-drawn list box of rows, each split by the
// splitter into a name cell and a value cell. The grid keeps no names or
// values: every question about a row goes through a virtual operation whose
// base asks an event and otherwise gives a neutral answer. An edit laid
// over the current row's value cell stores what is typed through SetValue.
#include "designer/GridInPlace.h"
#include "ui/Canvas.h"
#include "ui/Edit.h"
#include "ui/ListControls.h"

namespace kf {

enum class TInplaceEditorType { ieNone, ieEdit, ieCheckBox };
enum class TExpandState { esNone, esExpand, esCollapse };
enum class TPaintStyle { psClassic, psTree, psVarnoth };
extern const TTypeInfo TypePaintStyle;

inline constexpr TTypeInfo TypeIndexNotifyEvent = MethodType(L"TIndexNotifyEvent");
inline constexpr TTypeInfo TypeGetStringEvent = MethodType(L"TGetStringEvent");
inline constexpr TTypeInfo TypeButtonTypeEvent = MethodType(L"TButtonTypeEvent");
inline constexpr TTypeInfo TypeInplaceEditorTypeEvent = MethodType(L"TInplaceEditorTypeEvent");
inline constexpr TTypeInfo TypeIntegerEvent = MethodType(L"TIntegerEvent");
inline constexpr TTypeInfo TypeBooleanEvent = MethodType(L"TBooleanEvent");
inline constexpr TTypeInfo TypeExpandStateEvent = MethodType(L"TExpandStateEvent");
inline constexpr TTypeInfo TypeStringsEvent = MethodType(L"TStringsEvent");
inline constexpr TTypeInfo TypeChangeValueEvent = MethodType(L"TChangeValueEvent");
inline constexpr TTypeInfo TypeValidateCharEvent = MethodType(L"TValidateCharEvent");
inline constexpr TTypeInfo TypeIndexEnableEvent = MethodType(L"TIndexEnableEvent");
using TIndexNotifyEvent = TEvent<TypeIndexNotifyEvent, TObject*, int>;
using TGetStringEvent = TEvent<TypeGetStringEvent, TObject*, int, std::wstring&>;
using TButtonTypeEvent = TEvent<TypeButtonTypeEvent, TObject*, int, TButtonType&>;
using TInplaceEditorTypeEvent = TEvent<TypeInplaceEditorTypeEvent, TObject*, int, TInplaceEditorType&>;
using TIntegerEvent = TEvent<TypeIntegerEvent, TObject*, int, int&>;
using TBooleanEvent = TEvent<TypeBooleanEvent, TObject*, int, bool&>;
using TExpandStateEvent = TEvent<TypeExpandStateEvent, TObject*, int, TExpandState&>;
using TStringsEvent = TEvent<TypeStringsEvent, TObject*, int, TStrings*>;
// Sender, TheIndex, Editing, Value.
using TChangeValueEvent = TEvent<TypeChangeValueEvent, TObject*, int, bool, const std::wstring&>;
// Sender, TheIndex, var Key, var Accept.
using TValidateCharEvent = TEvent<TypeValidateCharEvent, TObject*, int, wchar_t&, bool&>;
// Sender, TheIndex, var EnableDefault.
using TIndexEnableEvent = TEvent<TypeIndexEnableEvent, TObject*, int, bool&>;

class TCustomInspector;

// The in-place editor: a borderless edit over the current row's value
// cell. Enter stores its text, Esc reloads it, Up and Down move the rows.
class TInspectorEdit : public TCustomEdit {
    KF_CLASS_INFO
public:
    explicit TInspectorEdit(TCustomInspector* grid);
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    // Set by a key press; passed to ChangeValue at the next text change.
    bool typed = false;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Change() override;

private:
    TCustomInspector* grid_;
    bool modified_ = false;
};

class TCustomInspector : public TListBox {
    KF_CLASS_INFO
public:
    explicit TCustomInspector(TComponent* owner);

    int Splitter() const { return splitter_; }
    void SetSplitter(int splitter);
    // Boolean rows get an in-place check box.
    bool CheckBoxes() const { return checkBoxes_; }
    void SetCheckBoxes(bool checkBoxes);
    int ItemCount() const { return itemCount_; }
    void SetItemCount(int count);
    TPaintStyle PaintStyle() const { return paintStyle_; }
    void SetPaintStyle(TPaintStyle style);
    int CurrentRow() const { return currentRow_; }
    int RowHeight() const { return rowHeight_; }
    TInspectorEdit& Editor() const { return *editor_; }
    TInspectorCheckBox& CheckBox() const { return *checkBox_; }
    TInspectorButton& Button() const { return *button_; }
    TInspectorPopup& Popup() const { return *popup_; }

    void RequestFullRepaint() { fullRepaint_ = true; }
    // Repaints the rows and reloads the editor, unless an update is open.
    virtual void Update();
    void BeginUpdate() { ++updateLock_; }
    // Answers whether an update was open; repaints nothing.
    bool EndUpdate();
    bool Updating() const { return updateLock_ > 0; }

    // In-place editing.
    void UpdateEditors();
    void FocusEditor();
    void ApplyEdit();
    void RevertEdit();
    // Moves the editing to Row, storing the pending edit first; a failed
    // store keeps the old row selected and raises.
    void SetCurrentRow(int row, bool forced);
    // The double-click or dialog-button action: the external editor, or the
    // next value of the list.
    bool ActivateValue();
    virtual void SetEditText(const std::wstring& text);
    // Opens the value list of the selected row under it (above it where the
    // screen ends), at most eight entries high, its current value
    // highlighted.
    void DropDown();
    // Closes the value list; the highlighted entry is stored, as the user's
    // edit when Accepted.
    void ClosePopup(bool accepted);
    // Hides an open value list and gives the editor the focus again.
    void HidePopup();
    // The grid or one of its in-place controls has the focus.
    bool FocusInside() const;
    // Ticked or cleared in the check box: stores "True" or "False".
    void CheckBoxClicked();

    // What a row shows and does.
    virtual int GetDefaultIndex() { return 0; }
    virtual void ChangeValue(int index, bool editing, const std::wstring& text) { OnChangeValue(this, index, editing, text); }
    virtual std::wstring GetName(int index);
    virtual std::wstring GetValue(int index);
    virtual std::wstring GetNextValue(int index);
    virtual void SetValue(int index, const std::wstring& value) {}
    // The up-down button dragged Distance pixels above its middle.
    virtual void ShiftValue(int index, int distance) {}
    // False drops a typed character.
    virtual bool ValidateChar(int index, wchar_t key);
    virtual wchar_t GetPasswordChar(int index) { return 0; }
    virtual TButtonType GetButtonType(int index);
    virtual TInplaceEditorType GetInplaceEditorType(int index);
    virtual bool GetEnableExternalEditor(int index);
    virtual bool GetReadOnly(int index);
    virtual TExpandState GetExpandState(int index);
    virtual int GetLevel(int index);
    virtual void GetValuesList(int index, TStrings* strings);
    virtual bool GetSortValuesList(int index);
    // The entry the value list opens on.
    virtual std::wstring GetSelectedValue(int index);
    virtual int GetPopupWidth(TListBox& list, int index);
    virtual void DrawPopupItem(TCanvas& canvas, TListBox& list, int item, int index, RECT rect);
    virtual bool GetAutoApply(int index);
    virtual TColor GetNameColor(int index);
    virtual void GetNameFont(int index, TFont& font);
    virtual TColor GetValueColor(int index);
    virtual void GetValueFont(int index, TFont& font) {}
    virtual int GetLevelIndent();
    virtual bool CallEditor(int index) { return false; }
    virtual void Expand(int index) {}
    virtual void Collapse(int index) {}
    virtual void SelectItem(int index) { OnSelectItem(this, index); }
    virtual void DeselectItem(int index) { OnDeselectItem(this, index); }
    virtual void DrawName(TCanvas& canvas, int index, RECT rect);
    virtual void DrawValue(TCanvas& canvas, int index, RECT rect);

    TGetStringEvent OnGetName, OnGetValue, OnGetNextValue;
    TButtonTypeEvent OnGetButtonType;
    TInplaceEditorTypeEvent OnGetInplaceEditorType;
    TBooleanEvent OnGetEnableExternalEditor, OnGetReadOnly, OnGetAutoApply;
    TExpandStateEvent OnGetExpandState;
    TIntegerEvent OnGetLevel;
    TStringsEvent OnGetValuesList;
    TBooleanEvent OnGetSortValuesList;
    TGetStringEvent OnGetSelectedValue;
    TChangeValueEvent OnChangeValue;
    TValidateCharEvent OnValidateChar;
    TIndexEnableEvent OnValueDoubleClick;
    TIndexNotifyEvent OnSelectItem, OnDeselectItem, OnSelect;
    TNotifyEvent OnUpdate;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void SelectionChanged() override;
    void FontChanged() override;

private:
    friend class TInspectorEdit;
    enum class TMouseMode { None, RowDrag, SplitterDrag };

    void DrawRow(const DRAWITEMSTRUCT& item);
    void DrawTreeLines(TCanvas& canvas, int index, const RECT& rect);
    void DrawSeparator(HDC dc, int index, const RECT& rect);
    void DrawDivider(HDC dc, int index, const RECT& rect);
    void DrawSelection(HDC dc, const RECT& rect);
    bool EditorKey(WORD key);
    void ToggleRow(int row);
    RECT RowRect(int row);
    void PlaceButton(const RECT& row);
    void PlaceEditor(const RECT& row, bool focusInside);
    void PlaceCheckBox(const RECT& row, bool focusInside);
    void PlacePopup();
    bool OnSplitter(int x) const { return std::abs(x - splitter_) <= 2; }
    bool InExpandZone(int x);
    void SelectRowAt(int y);
    void DrawSplitterLine() const;
    LRESULT MouseDown(WPARAM wParam, LPARAM lParam);
    void MouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT MouseUp(WPARAM wParam, LPARAM lParam);

    int splitter_ = 100;
    bool checkBoxes_ = false;
    TPaintStyle paintStyle_ = TPaintStyle::psClassic;
    TMouseMode mouseMode_ = TMouseMode::None;
    int dragX_ = 0;
    bool openingPopup_ = false;
    int itemCount_ = 0;
    int currentRow_ = -1;
    int rowHeight_ = 16;
    bool fullRepaint_ = false;
    int updateLock_ = 0;
    TInspectorEdit* editor_;
    TInspectorCheckBox* checkBox_;
    TInspectorButton* button_;
    TInspectorPopup* popup_;
};

}  // namespace kf

#pragma once
// The inspector grid: an owner-drawn list box of rows, each split by the
// splitter into a name cell and a value cell. The grid keeps no names or
// values: every question about a row goes through a virtual operation whose
// base asks an event and otherwise gives a neutral answer. An edit laid
// over the current row's value cell stores what is typed through SetValue.
#include "ui/Canvas.h"
#include "ui/Edit.h"
#include "ui/ListControls.h"

namespace kf {

enum class TButtonType { btNone, btDropDown, btUpDown, btDialog };
enum class TInplaceEditorType { ieNone, ieEdit, ieCheckBox };
enum class TExpandState { esNone, esExpand, esCollapse };

inline constexpr TTypeInfo TypeIndexNotifyEvent = MethodType(L"TIndexNotifyEvent");
inline constexpr TTypeInfo TypeGetStringEvent = MethodType(L"TGetStringEvent");
inline constexpr TTypeInfo TypeButtonTypeEvent = MethodType(L"TButtonTypeEvent");
inline constexpr TTypeInfo TypeInplaceEditorTypeEvent = MethodType(L"TInplaceEditorTypeEvent");
inline constexpr TTypeInfo TypeIntegerEvent = MethodType(L"TIntegerEvent");
inline constexpr TTypeInfo TypeBooleanEvent = MethodType(L"TBooleanEvent");
inline constexpr TTypeInfo TypeExpandStateEvent = MethodType(L"TExpandStateEvent");
inline constexpr TTypeInfo TypeStringsEvent = MethodType(L"TStringsEvent");
inline constexpr TTypeInfo TypeChangeValueEvent = MethodType(L"TChangeValueEvent");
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
    int ItemCount() const { return itemCount_; }
    void SetItemCount(int count);
    int CurrentRow() const { return currentRow_; }
    int RowHeight() const { return rowHeight_; }
    TInspectorEdit& Editor() const { return *editor_; }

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

    // What a row shows and does.
    virtual int GetDefaultIndex() { return 0; }
    virtual void ChangeValue(int index, bool editing, const std::wstring& text) { OnChangeValue(this, index, editing, text); }
    virtual std::wstring GetName(int index);
    virtual std::wstring GetValue(int index);
    virtual std::wstring GetNextValue(int index);
    virtual void SetValue(int index, const std::wstring& value) {}
    virtual TButtonType GetButtonType(int index);
    virtual TInplaceEditorType GetInplaceEditorType(int index);
    virtual bool GetEnableExternalEditor(int index);
    virtual bool GetReadOnly(int index);
    virtual TExpandState GetExpandState(int index);
    virtual int GetLevel(int index);
    virtual void GetValuesList(int index, TStrings* strings);
    virtual bool GetAutoApply(int index);
    virtual TColor GetNameColor(int index);
    virtual TColor GetValueColor(int index);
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
    TChangeValueEvent OnChangeValue;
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
    void DrawRow(const DRAWITEMSTRUCT& item);
    void DrawSelection(TCanvas& canvas, const RECT& rect);
    void DrawLines(HDC dc, int index, const RECT& rect);
    bool EditorKey(WORD key);
    void ToggleRow(int row);

    int splitter_ = 100;
    int itemCount_ = 0;
    int currentRow_ = -1;
    int rowHeight_ = 16;
    bool fullRepaint_ = false;
    int updateLock_ = 0;
    TInspectorEdit* editor_;
};

}  // namespace kf

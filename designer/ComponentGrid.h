#pragma once
// The component inspector: the inspector grid showing the published
// properties (or the events) of one or more components, read and written
// as text through their property lists. With several instances only the
// properties all of them share with the same type are shown, never Name.
#include <memory>

#include "designer/PropertyEditors.h"
#include "designer/PropertyGrid.h"
#include "designer/PropertyList.h"

namespace kf {

enum class TCompInspMode { imProperties, imEvents };

class TCustomComponentInspector;
class TCompInspList;

// A property list that offers what the inspector shows in its mode.
class TCompInspPropertyList : public TPropertyList {
public:
    TCompInspPropertyList(TProperty* property, TCompInspList& list);
    TCompInspList& List() const { return list_; }
    bool Accept(const TProperty& property) const override;

protected:
    std::unique_ptr<TProperty> CreateProperty(const TPropInfo* propInfo) override;

private:
    TCompInspList& list_;
};

class TCompInspProperty : public TProperty {
public:
    TCompInspProperty(TCompInspPropertyList* ownerList, const TPropInfo* propInfo, TObject* instance, TComponent* root);

protected:
    std::unique_ptr<TPropertyList> CreatePropertyList() override;

private:
    TCompInspList& list_;
};

// The inspected instances, one property list each, and the rows: the first
// instance's properties, with the children of expanded ones after them.
class TCompInspList {
public:
    explicit TCompInspList(TCustomComponentInspector& inspector) : inspector_(inspector) {}
    TCustomComponentInspector& Inspector() const { return inspector_; }
    TComponent* Root() const { return root_; }
    void SetRoot(TComponent* root);
    TCompInspMode Mode() const { return mode_; }
    void SetMode(TCompInspMode mode);

    int InstanceCount() const { return static_cast<int>(lists_.size()); }
    TObject* Instances(int index) const;
    int IndexOfInstance(const TObject* instance) const;
    TCompInspPropertyList& PropertyLists(int index) const { return *lists_.at(static_cast<size_t>(index)); }
    void SetInstance(TObject* instance);
    void AddInstance(TObject* instance);
    void RemoveInstance(TObject* instance);

    int Count() const { return static_cast<int>(rows_.size()); }
    TProperty* Properties(int row) const;
    std::vector<TProperty*>& Rows() { return rows_; }
    TStringList ExpandedNames;
    void Rebuild();

private:
    void Append(TObject* instance);
    bool SharedByAll(const TProperty& row) const;
    void InsertExpanded(TProperty& property, size_t after);

    TCustomComponentInspector& inspector_;
    TComponent* root_ = nullptr;
    TCompInspMode mode_ = TCompInspMode::imProperties;
    std::vector<std::unique_ptr<TCompInspPropertyList>> lists_;
    std::vector<TProperty*> rows_;
};

inline constexpr TTypeInfo TypeSetStringEnableEvent = MethodType(L"TSetStringEnableEvent");
inline constexpr TTypeInfo TypePropFilterEvent = MethodType(L"TPropFilterEvent");
inline constexpr TTypeInfo TypeEditorClassEvent = MethodType(L"TEditorClassEvent");
inline constexpr TTypeInfo TypeCallEditorEnableEvent = MethodType(L"TCallEditorEnableEvent");
inline constexpr TTypeInfo TypeCustomizeInspectorEvent = MethodType(L"TCustomizeInspectorEvent");
// Sender, TheIndex, var Value, var EnableDefault.
using TSetStringEnableEvent = TEvent<TypeSetStringEnableEvent, TObject*, int, std::wstring&, bool&>;
using TPropFilterEvent = TEvent<TypePropFilterEvent, TObject*, TProperty*, bool&>;
using TEditorClassEvent = TEvent<TypeEditorClassEvent, TObject*, int, TPropertyEditorClass&>;
// Sender, TheIndex, var EnableDefault, var Result.
using TCallEditorEnableEvent = TEvent<TypeCallEditorEnableEvent, TObject*, int, bool&, bool&>;
// Sender, the inspector of an editor form.
using TCustomizeInspectorEvent = TEvent<TypeCustomizeInspectorEvent, TObject*, TCustomComponentInspector*>;

class TCustomComponentInspector : public TCustomInspector {
    KF_CLASS_INFO
public:
    explicit TCustomComponentInspector(TComponent* owner);
    ~TCustomComponentInspector() override;

    TObject* Instance() const { return list_->Instances(0); }
    void SetInstance(TObject* instance);
    virtual void AddInstance(TObject* instance);
    virtual void RemoveInstance(TObject* instance);
    int InstanceCount() const { return list_->InstanceCount(); }
    int IndexOfInstance(const TObject* instance) const { return list_->IndexOfInstance(instance); }
    TObject* Instances(int index) const { return list_->Instances(index); }
    TComponent* Root() const { return list_->Root(); }
    void SetRoot(TComponent* root);
    TCompInspMode Mode() const { return list_->Mode(); }
    void SetMode(TCompInspMode mode);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi) { multiSelect_ = multi; }
    // The property of a row (none outside the rows).
    TProperty* Properties(int row) const { return list_->Properties(row); }
    void RefreshList();

    // Lines name=value that rename property names and values on display.
    TStrings* Dictionary() const { return const_cast<TStringList*>(&dictionary_); }
    const std::wstring& DictionaryFile() const { return dictionaryFile_; }
    void SetDictionaryFile(const std::wstring& file);
    // Replaces the dictionary by the "VELTRUM" section of DictionaryFile (a
    // bare file name lies beside the executable).
    void LoadDictionary();
    // A name or value as shown (ToDisplay) or as stored; unchanged when the
    // dictionary has no line for it.
    virtual std::wstring TranslateName(const std::wstring& text, bool toDisplay);

    std::wstring GetName(int index) override;
    std::wstring GetValue(int index) override;
    std::wstring GetNextValue(int index) override;
    void SetValue(int index, const std::wstring& value) override;
    TButtonType GetButtonType(int index) override;
    TInplaceEditorType GetInplaceEditorType(int index) override;
    bool GetEnableExternalEditor(int index) override;
    bool GetReadOnly(int index) override;
    TExpandState GetExpandState(int index) override;
    int GetLevel(int index) override;
    void GetValuesList(int index, TStrings* strings) override;
    bool GetSortValuesList(int index) override;
    bool GetAutoApply(int index) override;
    void ShiftValue(int index, int distance) override;
    int GetPopupWidth(TListBox& list, int index) override;
    void DrawPopupItem(TCanvas& canvas, TListBox& list, int item, int index, RECT rect) override;
    void Expand(int index) override;
    void Collapse(int index) override;
    void SelectItem(int index) override;
    int GetDefaultIndex() override;
    void DrawValue(TCanvas& canvas, int index, RECT rect) override;
    // Runs the row's property editor; true when it changed the value.
    bool CallEditor(int index) override;
    // The editor for the row's type, or none.
    virtual TPropertyEditorClass GetEditorClass(int index);
    virtual void Filter(TProperty* property, bool& accept) { OnFilter(this, property, accept); }
    virtual void Change(int index) { OnChange(this, index); }
    // Lets the host adjust the inspector of an editor form.
    virtual void CustomizeInspector(TCustomComponentInspector* inspector) { OnCustomizeInspector(this, inspector); }

    TSetStringEnableEvent OnSetValue;
    TPropFilterEvent OnFilter;
    TIndexNotifyEvent OnChange;
    TEditorClassEvent OnGetEditorClass;
    TCallEditorEnableEvent OnCallEditor;
    TCustomizeInspectorEvent OnCustomizeInspector;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;

private:
    void SpreadEdit(int index, TProperty& edited);
    static void DrawSwatch(TCanvas& canvas, const RECT& rect, TColor color);

    std::unique_ptr<TCompInspList> list_;
    TStringList dictionary_;
    std::wstring dictionaryFile_;
    std::wstring selectedName_;
    bool multiSelect_ = true;
};

class TComponentInspector : public TCustomComponentInspector {
    KF_CLASS_INFO
public:
    using TCustomComponentInspector::TCustomComponentInspector;
};

}  // namespace kf

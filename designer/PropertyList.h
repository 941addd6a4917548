#pragma once
// Property access by name: an object's published properties as a tree of
// TProperty objects that read and write their values as text. A set has one
// Boolean element per member; an object that is not a component has the
// properties of the object it holds. The page rules and the inspector use it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "ui/Component.h"

namespace kf {

// "Invalid property value. " followed by the cause.
class EPropertyException : public EEngineError {
public:
    explicit EPropertyException(const std::wstring& cause);
};

class TPropertyList;

class TProperty {
public:
    // A published property of Instance.
    TProperty(TPropertyList* ownerList, const TPropInfo* propInfo, TObject* instance, TComponent* root);
    // Element Index of the set property that OwnerList belongs to.
    TProperty(TPropertyList* ownerList, int elementIndex, TComponent* root);
    virtual ~TProperty();
    TProperty(const TProperty&) = delete;
    TProperty& operator=(const TProperty&) = delete;

    // Builds the sub-properties; the list calls it right after construction.
    void Initialize();

    TPropertyList* OwnerList() const { return ownerList_; }
    TComponent* Root() const { return root_; }
    TObject* Instance() const { return instance_; }
    const TPropInfo* PropInfo() const { return propInfo_; }
    TPropertyList& Properties() const { return *properties_; }

    std::wstring Name() const;
    std::wstring FullName() const;
    TProperty* Parent() const;
    int Level() const;
    TTypeKind Kind() const;
    const TTypeInfo* PropType() const;
    int64_t MinValue() const;
    int64_t MaxValue() const;
    const TTypeInfo* ElementType() const;
    // Enumeration names of ordinals and ordinals of names (Boolean for a set element).
    std::wstring Names(int64_t value) const;
    int64_t Values(std::wstring_view name) const;

    int64_t AsOrdinal() const;
    void SetOrdinal(int64_t value);
    bool AsBoolean() const;
    void SetBoolean(bool value);
    double AsFloat() const;
    void SetFloat(double value);
    TObject* AsObject() const;
    TMethod AsMethod() const;
    void SetMethod(const TMethod& method);

    bool AcceptsClass(const TClassInfo& type) const;
    bool InheritsFromType(const TClassInfo& type) const;
    bool SameType(const TProperty& other) const;

    std::wstring Value() const { return AsText(); }
    // Writes only when Text differs from the current text.
    void SetValue(const std::wstring& text);

    virtual std::wstring DisplayValue() const;
    virtual std::wstring AsText() const;
    // Raises EPropertyException when Text does not fit.
    virtual void SetAsText(const std::wstring& text);
    virtual std::vector<std::wstring> GetValues() const;

protected:
    virtual std::unique_ptr<TPropertyList> CreatePropertyList();

private:
    bool IsSetElement() const { return elementIndex_ >= 0; }
    TProperty* SetOwner() const;
    TValue Get() const;
    void Put(const TValue& value);
    std::wstring IntegerText(int64_t value) const;
    int64_t IntegerFromText(const std::wstring& text) const;
    std::wstring FloatText() const;
    double FloatFromText(const std::wstring& text) const;
    std::wstring SetText() const;
    int64_t SetFromText(const std::wstring& text) const;
    std::wstring ClassText() const;
    void SetClassText(const std::wstring& text);
    void SetMethodText(const std::wstring& text);
    void WriteText(const std::wstring& text);

    TPropertyList* ownerList_;
    const TPropInfo* propInfo_ = nullptr;
    TObject* instance_ = nullptr;
    TComponent* root_;
    int elementIndex_ = -1;
    std::unique_ptr<TPropertyList> properties_;
};

class TPropertyList {
public:
    explicit TPropertyList(TProperty* property) : property_(property) {}
    virtual ~TPropertyList() = default;
    TPropertyList(const TPropertyList&) = delete;
    TPropertyList& operator=(const TPropertyList&) = delete;

    TProperty* Property() const { return property_; }
    TComponent* Root() const { return root_; }
    TObject* Instance() const { return instance_; }
    void SetRoot(TComponent* root);
    void SetInstance(TObject* instance);
    int Level() const;
    int Count() const { return static_cast<int>(items_.size()); }
    // None for an index outside 0..Count-1.
    TProperty* Properties(int index) const;
    void Clear() { items_.clear(); }
    void Sort();
    // The first property whose name equals Name exactly, or -1.
    int IndexOfName(std::wstring_view name) const;
    // "Font.Name": each part by IndexOfName, down the sub-property lists.
    TProperty* FindProperty(std::wstring_view path) const;

    virtual void Refresh();
    virtual int Compare(const TProperty& a, const TProperty& b) const;
    virtual bool Accept(const TProperty&) const { return true; }
    // Adds the element properties of a set property.
    virtual void AddSubProperties(TProperty& property);

protected:
    virtual std::unique_ptr<TProperty> CreateProperty(const TPropInfo* propInfo);
    void Add(std::unique_ptr<TProperty> property);

private:
    TProperty* property_;
    TComponent* root_ = nullptr;
    TObject* instance_ = nullptr;
    std::vector<std::unique_ptr<TProperty>> items_;
};

}  // namespace kf

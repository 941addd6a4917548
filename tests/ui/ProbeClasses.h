#pragma once
// Small classes with one published property of every kind, for the tests
// of the metadata, the stream reader and property access by name.
#include "ui/Collection.h"
#include "ui/Component.h"
#include "ui/StringList.h"

namespace kf::probe {

enum class TShape { Circle, Square, Triangle };
enum TStyleBit { ssBold, ssWide, ssDim };
inline constexpr std::wstring_view ShapeNames[] = {L"psCircle", L"psSquare", L"psTriangle"};
inline constexpr TTypeInfo TypeShape = EnumType(L"TProbeShape", ShapeNames);
inline constexpr std::wstring_view StyleNames[] = {L"ssBold", L"ssWide", L"ssDim"};
inline constexpr TTypeInfo TypeStyle = EnumType(L"TProbeStyle", StyleNames);
inline constexpr TTypeInfo TypeStyles = SetType(L"TProbeStyles", TypeStyle);
inline constexpr TIdentEntry LevelIdents[] = {{1, L"lvLow"}, {100, L"lvHigh"}};
inline constexpr TTypeInfo TypeLevel{L"TProbeLevel", TTypeKind::Integer, 0, 1000, {}, nullptr, nullptr, LevelIdents};

class TProbeFont : public TPersistent {
    KF_CLASS_INFO
public:
    std::wstring Name = L"Tahoma";
    int Size = 8;
};

class TProbeColumn : public TCollectionItem {
    KF_CLASS_INFO
public:
    using TCollectionItem::TCollectionItem;
    std::wstring Title;
    int Width = 50;
};

class TProbe : public TComponent {
    KF_CLASS_INFO
public:
    explicit TProbe(TComponent* owner);
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    int Count = 0;
    int Level = 1;
    int64_t Big = 0;
    wchar_t Letter = L'a';
    TShape Shape = TShape::Circle;
    bool Flag = false;
    uint32_t Styles = 0;
    double Ratio = 0;
    double When = 0;
    std::wstring Caption;
    TStringList Lines;
    TProbeFont Font;
    TCollection Columns{this, &CreateCollectionItem<TProbeColumn>};
    TNotifyEvent OnPing;
    std::string Blob;
    int LoadedCalls = 0;

    TProbe* Partner() const { return partner_; }
    void SetPartner(TProbe* partner);
    TComponent* ParentProbe = nullptr;
    TComponent* GetParentComponent() const override { return ParentProbe; }
    void SetParentComponent(TComponent* parent) override { ParentProbe = parent; }

private:
    TProbe* partner_ = nullptr;
    TStringList* LinesPtr() const { return const_cast<TStringList*>(&Lines); }
    TProbeFont* FontPtr() const { return const_cast<TProbeFont*>(&Font); }
    TCollection* ColumnsPtr() const { return const_cast<TCollection*>(&Columns); }
};

// The root the tests read streams into; it publishes handlers by name.
class TProbeRoot : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;
    void Ping(TObject* sender) { pings.push_back(sender); }
    void Other(TObject*) {}
    std::vector<TObject*> pings;
};

inline constexpr TTypeInfo TypeOtherEvent = MethodType(L"TOtherEvent");
using TOtherEvent = TEvent<TypeOtherEvent, TObject*>;

// Registers TProbe under its name (once per program).
void RegisterProbeClasses();

}  // namespace kf::probe

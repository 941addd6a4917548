#pragma once
// Components: objects with an owner, a name unique among the owner's
// components (compared without regard to case) and a tag. An owner frees the
// components it owns; components that want to hear of another's end ask for
// a free notification.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/ClassInfo.h"

namespace kf {

enum class TOperation { Insert, Remove };

enum TComponentStateFlags : uint32_t {
    csLoading = 1,     // being read from a stream; Loaded has not run yet
    csReading = 2,     // its properties are being read
    csDestroying = 4,  // its destruction has begun
    csDesigning = 8,   // edited by a form designer
};

bool IsValidIdent(std::wstring_view text);

class TComponent;
// The application's global components (its forms): the names that a root
// read from a stream must not take.
void AddGlobalComponent(TComponent* component);
void RemoveGlobalComponent(TComponent* component);
TComponent* FindGlobalComponent(std::wstring_view name);

class TComponent : public TPersistent {
    KF_CLASS_INFO
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::wstring& Name() const { return name_; }
    // Raises EComponentError for a name that is no identifier or that another
    // component of the owner has.
    virtual void SetName(const std::wstring& name);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // Where a form designer shows a component that is no control: the left
    // coordinate in the low 16 bits, the top in the high 16 bits. Form
    // files carry it as the component's Left and Top.
    int32_t DesignInfo() const { return designInfo_; }
    void SetDesignInfo(int32_t info) { designInfo_ = info; }
    uint32_t ComponentState() const { return state_; }
    bool InState(uint32_t flags) const { return (state_ & flags) != 0; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    // Components inserted into the owned list so far: a removal and an
    // insertion between two looks leave the count as it was, not this.
    uint64_t InsertionCount() const { return insertions_; }
    int ComponentIndex() const;
    TComponent* FindComponent(std::wstring_view name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();

    // Both components hear of each other's removal (Notification).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Reading from a stream: the reader marks and unmarks the loading state
    // and calls Loaded once the whole stream is read.
    void SetLoading(bool loading);
    void SetReading(bool reading);
    // Marks the component as edited by a form designer (csDesigning).
    void SetDesigning(bool designing);
    virtual void Loaded();
    // The component that contains this one on screen (the parent control).
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent*) {}

    // A kept component reference is dropped when that component goes.
    void Keep(std::wstring_view name, const TValue& value) override;

    // Called for every component inserted into or removed from this one's
    // owned list, and for the removal of components that asked for a free
    // notification; the base passes it on to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);

protected:
    // Marks this component and the ones it owns as being destroyed; the
    // first destructor of a class tree that needs the mark calls it.
    void Destroying();
    virtual void ValidateRename(TComponent* component, const std::wstring& current,
                                const std::wstring& wanted) const;

private:
    void NotifyOwned(TComponent* component, TOperation operation);
    void IndexName(TComponent* component);
    void UnindexName(TComponent* component);

    TComponent* owner_ = nullptr;
    std::wstring name_;
    int tag_ = 0;
    int32_t designInfo_ = 0;
    uint32_t state_ = 0;
    std::vector<TComponent*> components_;
    uint64_t insertions_ = 0;
    // The owned components by name in capitals (names are ASCII
    // identifiers), the first in the list for a name that two share; a
    // page of thousands of controls finds and checks names at once.
    std::unordered_map<std::wstring, TComponent*> names_;
    int sharedNames_ = 0;  // components left out of names_ for a name taken
    std::vector<TComponent*> freeNotifies_;
};

inline constexpr TTypeInfo TypeComponent = ClassTypeInfo(L"TComponent", &TComponent::StaticClassInfo);

}  // namespace kf

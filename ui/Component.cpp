#include "ui/Component.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

namespace {

bool IsIdentStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }

std::wstring NameKey(std::wstring_view name) {
    std::wstring key(name);
    for (wchar_t& c : key)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    return key;
}

// GUI thread only.
std::vector<TComponent*>& GlobalComponents() {
    static std::vector<TComponent*> list;
    return list;
}

// The halves of a design position as form files store them: Left in the
// low 16 bits, Top in the high 16 bits.
template <int Shift>
void ReadDesignCoordinate(TObject& object, const TStreamValue& value) {
    if (!value.IsInteger()) throw EReadError(L"Invalid property value");
    auto& component = static_cast<TComponent&>(object);
    auto info = static_cast<uint32_t>(component.DesignInfo());
    info = (info & ~(0xFFFFu << Shift)) | ((static_cast<uint32_t>(value.Int) & 0xFFFFu) << Shift);
    component.SetDesignInfo(static_cast<int32_t>(info));
}

}  // namespace

bool IsValidIdent(std::wstring_view text) {
    if (text.empty() || !IsIdentStart(text[0])) return false;
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return IsIdentStart(c) || (c >= L'0' && c <= L'9'); });
}

void AddGlobalComponent(TComponent* component) { GlobalComponents().push_back(component); }

void RemoveGlobalComponent(TComponent* component) { std::erase(GlobalComponents(), component); }

TComponent* FindGlobalComponent(std::wstring_view name) {
    for (TComponent* c : GlobalComponents())
        if (!name.empty() && SameText(c->Name(), name)) return c;
    return nullptr;
}

const TClassInfo& TComponent::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TComponent::Name, &TComponent::SetName>(L"Name", TypeString),
        Prop<&TComponent::Tag, &TComponent::SetTag>(L"Tag", TypeInteger, 0),
    };
    static const TDefinedProp defined[] = {{L"Left", &ReadDesignCoordinate<0>}, {L"Top", &ReadDesignCoordinate<16>}};
    static const TClassInfo info{L"TComponent", &TPersistent::StaticClassInfo(), nullptr, props, defined};
    return info;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        std::erase(other->freeNotifies_, this);
        other->ForgetKept(this);
        other->Notification(this, TOperation::Remove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetName(const std::wstring& name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(L"\"" + name + L"\" is not a valid component name");
    if (owner_) owner_->ValidateRename(this, name_, name);
    if (owner_) owner_->UnindexName(this);
    name_ = name;
    if (owner_) owner_->IndexName(this);
}

void TComponent::IndexName(TComponent* component) {
    if (component->name_.empty()) return;
    if (!names_.emplace(NameKey(component->name_), component).second) ++sharedNames_;
}

// Another component of the same name, if any, takes its place.
void TComponent::UnindexName(TComponent* component) {
    if (component->name_.empty()) return;
    auto found = names_.find(NameKey(component->name_));
    if (found == names_.end() || found->second != component) {
        --sharedNames_;
        return;
    }
    names_.erase(found);
    if (sharedNames_ == 0) return;
    for (TComponent* c : components_)
        if (c != component && SameText(c->name_, component->name_)) {
            names_.emplace(NameKey(c->name_), c);
            --sharedNames_;
            return;
        }
}

void TComponent::ValidateRename(TComponent* component, const std::wstring& current,
                                const std::wstring& wanted) const {
    if (component && component->owner_ == this && !SameText(current, wanted) && FindComponent(wanted))
        throw EComponentError(L"A component named " + wanted + L" already exists");
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::wstring_view name) const {
    if (name.empty()) return nullptr;
    if (IsAsciiText(name)) {
        auto found = names_.find(NameKey(name));
        return found == names_.end() ? nullptr : found->second;
    }
    // Other letters may still match in capitals (the dotless i).
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (component->owner_) component->owner_->RemoveComponent(component);
    ValidateRename(component, L"", component->name_);
    components_.push_back(component);
    ++insertions_;
    component->owner_ = this;
    IndexName(component);
    Notification(component, TOperation::Insert);
}

void TComponent::RemoveComponent(TComponent* component) {
    Notification(component, TOperation::Remove);
    UnindexName(component);
    std::erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        RemoveComponent(last);
        delete last;
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    std::erase(freeNotifies_, component);
    if (component) std::erase(component->freeNotifies_, this);
}

void TComponent::SetLoading(bool loading) {
    state_ = loading ? (state_ | csLoading) : (state_ & ~csLoading);
}

void TComponent::SetReading(bool reading) {
    state_ = reading ? (state_ | csReading) : (state_ & ~csReading);
}

void TComponent::SetDesigning(bool designing) {
    state_ = designing ? (state_ | csDesigning) : (state_ & ~csDesigning);
}

void TComponent::Loaded() { SetLoading(false); }

void TComponent::Keep(std::wstring_view name, const TValue& value) {
    if (const auto* object = std::get_if<TObject*>(&value))
        if (auto* component = dynamic_cast<TComponent*>(*object)) FreeNotification(component);
    TPersistent::Keep(name, value);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::Remove && component) RemoveFreeNotification(component);
    NotifyOwned(component, operation);
}

// Only a removal concerns the owned components (they drop what they hold
// of the one going). A notified component may free others: the walk goes
// down the live list, brought back within it after each call, so it never
// reaches a freed one; one told twice does nothing the second time.
void TComponent::NotifyOwned(TComponent* component, TOperation operation) {
    if (operation != TOperation::Remove) return;
    for (size_t i = components_.size(); i > 0;) {
        i = std::min(i, components_.size());
        if (i == 0) break;
        TComponent* c = components_[--i];
        if (c != component) c->Notification(component, operation);
    }
}

}  // namespace kf

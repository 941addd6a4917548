#include "ui/Reader.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "ui/ClassRegistry.h"
#include "ui/Collection.h"
#include "ui/ComponentStream.h"
#include "ui/FormText.h"
#include "ui/UiError.h"

namespace kf {

namespace {

// A property that cannot be read; the reader's error hook decides.
class EPropertyError : public EEngineError {
    using EEngineError::EEngineError;
};

[[noreturn]] void InvalidValue() { throw EPropertyError(L"Invalid property value"); }

int64_t OrdinalValue(const TTypeInfo& type, const TStreamValue& value) {
    int64_t v = 0;
    switch (type.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
        if (value.IsInteger()) v = value.Int;
        else if (value.Type != TValueType::Ident || !IdentToInt(type, value.Text, v)) InvalidValue();
        break;
    case TTypeKind::Char:
        if (value.IsString() && value.Text.size() == 1) v = value.Text[0];
        else if (value.IsInteger()) v = value.Int;
        else InvalidValue();
        break;
    case TTypeKind::Enumeration:
        if (value.Type == TValueType::False || value.Type == TValueType::True)
            v = EnumValue(type, value.Type == TValueType::True ? L"True" : L"False");
        else if (value.Type == TValueType::Ident) v = EnumValue(type, value.Text);
        else InvalidValue();
        if (v < 0) InvalidValue();
        break;
    case TTypeKind::Set:
        if (value.Type != TValueType::Set) InvalidValue();
        for (const std::wstring& name : value.Names) {
            int64_t bit = EnumValue(*type.ElementType, name);
            if (bit < 0 || bit > 31) InvalidValue();
            v |= int64_t{1} << bit;
        }
        break;
    default: InvalidValue();
    }
    if (type.Kind != TTypeKind::Set && (v < type.MinValue || v > type.MaxValue)) InvalidValue();
    return v;
}

double FloatValue(const TStreamValue& value) {
    if (value.Type == TValueType::Currency) return static_cast<double>(value.Int) / 10000;
    if (value.IsFloat()) return value.Float;
    if (value.IsInteger()) return static_cast<double>(value.Int);
    InvalidValue();
}

TObject* SubObject(const TObject& instance, const std::wstring& name) {
    const TPropInfo* prop = FindPropInfo(instance.ClassInfo(), name);
    if (!prop) throw EPropertyError(L"Property " + name + L" does not exist");
    if (prop->Type->Kind != TTypeKind::Class) throw EPropertyError(L"Invalid property path");
    TObject* object = std::get<TObject*>(prop->Get(instance));
    if (!object) throw EPropertyError(L"Invalid property path");
    return object;
}

}  // namespace

std::wstring UniqueGlobalName(const std::wstring& name, const TComponent* except) {
    auto taken = [&](const std::wstring& candidate) {
        TComponent* found = FindGlobalComponent(candidate);
        return found && found != except;
    };
    if (name.empty() || !taken(name)) return name;
    std::wstring candidate;
    for (int i = 1; taken(candidate = name + L"_" + IntToText(i)); ++i) {
    }
    return candidate;
}

bool TReader::Error(const std::wstring&) { return false; }

void TReader::SetName(TComponent& component, const std::wstring& name) { component.SetName(name); }

void TReader::Recover(const std::wstring& message) {
    if (!Error(message)) throw EReadError(message);
}

void TReader::ReadRootComponent(TComponent& root) {
    TStreamObject tree = ParseBinaryStream(stream_);
    root_ = &root;
    rootClassName_ = tree.ClassName;
    loaded_ = {&root};
    fixups_.clear();
    root.SetLoading(true);
    try {
        root.SetName(UniqueGlobalName(tree.Name, &root));
        ReadObjectBody(root, tree);
        ResolveFixups();
    } catch (...) {
        for (TComponent* c : loaded_) c->SetLoading(false);
        throw;
    }
    for (TComponent* c : loaded_) c->Loaded();
}

void TReader::ReadObjectBody(TComponent& component, const TStreamObject& object) {
    component.SetReading(true);
    try {
        ReadProperties(component, object.Properties, object.Name);
    } catch (...) {
        component.SetReading(false);
        throw;
    }
    component.SetReading(false);
    TComponent& owner = (object.Flags & ffInline) ? component : *root_;
    for (const TStreamObject& child : object.Children) ReadChild(child, component, owner);
}

void TReader::ReadChild(const TStreamObject& object, TComponent& parent, TComponent& owner) {
    if (object.Flags & ffInherited) {
        TComponent* existing = owner.FindComponent(object.Name);
        if (!existing) return Recover(L"Ancestor for '" + object.Name + L"' not found");
        existing->SetLoading(true);
        loaded_.push_back(existing);
        return ReadObjectBody(*existing, object);
    }
    TComponent* component = CreateChild(object, parent, owner);
    if (!component) return;
    try {
        ReadObjectBody(*component, object);
    } catch (...) {
        std::erase(loaded_, component);
        delete component;
        throw;
    }
}

TComponent* TReader::CreateChild(const TStreamObject& object, TComponent& parent, TComponent& owner) {
    const TClassInfo* type = FindClass(object.ClassName);
    if (!type || !type->Create) {
        Recover(L"Class " + object.ClassName + L" not found");
        return nullptr;
    }
    TComponent* component = type->Create(&owner);
    component->SetLoading(true);
    loaded_.push_back(component);
    try {
        SetName(*component, object.Name);
        component->SetParentComponent(&parent);
    } catch (...) {
        std::erase(loaded_, component);
        delete component;
        throw;
    }
    return component;
}

void TReader::ReadProperties(TObject& instance, const std::vector<TStreamProperty>& props,
                             const std::wstring& context) {
    for (const TStreamProperty& p : props) {
        try {
            ReadProperty(instance, p, context);
        } catch (const EReadError&) {
            throw;
        } catch (const EEngineError& e) {
            Recover(L"Error reading " + context + L"." + p.Name + L": " + e.Message());
        }
    }
}

void TReader::ReadProperty(TObject& instance, const TStreamProperty& prop, const std::wstring& context) {
    TObject* target = &instance;
    std::wstring_view path = prop.Name;
    for (size_t dot; (dot = path.find(L'.')) != std::wstring_view::npos; path.remove_prefix(dot + 1))
        target = SubObject(*target, std::wstring(path.substr(0, dot)));
    std::wstring name(path);
    if (const TPropInfo* info = FindPropInfo(target->ClassInfo(), name))
        return SetPropertyValue(*target, *info, prop.Value, context + L"." + prop.Name);
    if (const TDefinedProp* defined = FindDefinedProp(target->ClassInfo(), name))
        return defined->Read(*target, prop.Value);
    throw EPropertyError(L"Property " + name + L" does not exist");
}

void TReader::SetPropertyValue(TObject& instance, const TPropInfo& prop, const TStreamValue& value,
                               const std::wstring& context) {
    const TTypeInfo& type = *prop.Type;
    if (type.Kind == TTypeKind::Class) return SetClassValue(instance, prop, value, context);
    if (!prop.Set) throw EPropertyError(L"Property " + std::wstring(prop.Name) + L" is read-only");
    switch (type.Kind) {
    case TTypeKind::Float: return prop.Set(instance, FloatValue(value));
    case TTypeKind::String:
        if (!value.IsString()) InvalidValue();
        return prop.Set(instance, value.Text);
    case TTypeKind::Method: {
        TMethod method;
        if (value.Type == TValueType::Ident) {
            const TMethodInfo* m = FindMethod(root_->ClassInfo(), value.Text);
            if (!m || m->Type != &type) InvalidValue();
            method = {m->Code, root_};
        } else if (value.Type != TValueType::Nil) {
            InvalidValue();
        }
        return prop.Set(instance, method);
    }
    default: return prop.Set(instance, OrdinalValue(type, value));
    }
}

void TReader::SetClassValue(TObject& instance, const TPropInfo& prop, const TStreamValue& value,
                            const std::wstring& context) {
    if (value.Type == TValueType::Collection)
        return ReadCollection(std::get<TObject*>(prop.Get(instance)), value, context);
    bool isReference = InheritsFrom(prop.Type->ClassType(), TComponent::StaticClassInfo());
    if (!prop.Set || !isReference) InvalidValue();
    if (value.Type == TValueType::Nil) return prop.Set(instance, static_cast<TObject*>(nullptr));
    if (value.Type != TValueType::Ident) InvalidValue();
    fixups_.push_back({&instance, &prop, value.Text, context});
}

void TReader::ReadCollection(TObject* object, const TStreamValue& value, const std::wstring& context) {
    auto* collection = dynamic_cast<TCollection*>(object);
    if (!collection) InvalidValue();
    collection->BeginUpdate();
    try {
        collection->Clear();
        for (const TStreamItem& item : value.Items) {
            TCollectionItem* added = collection->Add();
            ReadProperties(*added, item.Properties, context + L"[" + IntToText(added->Index()) + L"]");
        }
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

TComponent* TReader::FindReference(const std::wstring& name) const {
    size_t dot = name.find(L'.');
    if (dot != std::wstring::npos) {
        TComponent* global = FindGlobalComponent(name.substr(0, dot));
        return global ? global->FindComponent(name.substr(dot + 1)) : nullptr;
    }
    if (SameText(root_->Name(), name)) return root_;
    return root_->FindComponent(name);
}

void TReader::ResolveFixups() {
    for (const Fixup& f : fixups_) {
        TComponent* target = FindReference(f.Name);
        bool fits = target && target->InheritsFrom(f.Prop->Type->ClassType());
        if (fits) f.Prop->Set(*f.Instance, static_cast<TObject*>(target));
        else Recover(L"Error reading " + f.Context + L": Invalid property value");
    }
    fixups_.clear();
}

void ReadComponentText(TComponent& root, std::wstring_view text) {
    std::string stream = ObjectTextToBinary(text);
    TReader({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()}).ReadRootComponent(root);
}

}  // namespace kf

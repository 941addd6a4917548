#include "ui/Writer.h"

#include "engine/core/Text.h"
#include "ui/Collection.h"
#include "ui/ComponentStream.h"
#include "ui/DefinedWriters.h"
#include "ui/FormText.h"

namespace kf {

namespace {

// Values that follow another Boolean property while it is on (a control's
// font, colour, hint setting and double buffering follow its parent's) are
// not written then.
struct TFollowRule {
    std::wstring_view Property, Follows;
};
constexpr TFollowRule FollowRules[] = {
    {L"Font", L"ParentFont"},
    {L"Color", L"ParentColor"},
    {L"ShowHint", L"ParentShowHint"},
    {L"DoubleBuffered", L"ParentDoubleBuffered"},
};

bool Stored(const TObject& instance, const TPropInfo& prop) {
    // The stream carries a component's name as its object's name.
    if (prop.Name == L"Name" && dynamic_cast<const TComponent*>(&instance)) return false;
    for (const TFollowRule& rule : FollowRules) {
        if (!SameText(prop.Name, rule.Property)) continue;
        const TPropInfo* follows = FindPropInfo(instance.ClassInfo(), rule.Follows);
        return !follows || std::get<int64_t>(follows->Get(instance)) == 0;
    }
    return true;
}

class TreeWriter {
public:
    TreeWriter(const TComponent& root, const TComponentFilter& include) : root_(root), include_(include) {}

    TStreamObject Object(const TComponent& component) const {
        TStreamObject object;
        object.ClassName = component.ClassName();
        object.Name = component.Name();
        Properties(component, L"", object.Properties);
        for (int i = 0; i < root_.ComponentCount(); ++i) {
            const TComponent& child = *root_.Components(i);
            if (Container(child) == &component && (!include_ || include_(child)))
                object.Children.push_back(Object(child));
        }
        return object;
    }

    void Properties(const TObject& instance, const std::wstring& prefix, std::vector<TStreamProperty>& out) const {
        for (const TPropInfo* prop : GetPropList(instance.ClassInfo())) {
            if (!Stored(instance, *prop)) continue;
            std::wstring path = prefix + std::wstring(prop->Name);
            if (prop->Type->Kind == TTypeKind::Class) {
                ClassProperty(instance, *prop, path, out);
                continue;
            }
            if (!prop->Set) continue;
            if (auto value = Value(instance, *prop)) out.push_back({path, std::move(*value)});
        }
        for (const TDefinedWriter& writer : DefinedWriters()) {
            TStreamValue value;
            if (instance.InheritsFrom(writer.Class()) && writer.Write(instance, value))
                out.push_back({prefix + std::wstring(writer.Name), std::move(value)});
        }
    }

private:
    // The component a child is written under.
    const TComponent* Container(const TComponent& child) const {
        const TComponent* parent = child.GetParentComponent();
        return parent ? parent : &root_;
    }

    std::optional<TStreamValue> Value(const TObject& instance, const TPropInfo& prop) const {
        const TTypeInfo& type = *prop.Type;
        TValue value = prop.Get(instance);
        switch (type.Kind) {
        case TTypeKind::String: {
            std::wstring& text = std::get<std::wstring>(value);
            if (text.empty()) return {};
            return StringStreamValue(std::move(text));
        }
        case TTypeKind::Float: {
            double f = std::get<double>(value);
            if (f == 0) return {};
            TStreamValue v;
            v.Type = TValueType::Extended;
            v.Float = f;
            return v;
        }
        case TTypeKind::Method: return MethodValue(std::get<TMethod>(value));
        default: {
            int64_t ordinal = std::get<int64_t>(value);
            if (prop.Default && *prop.Default == ordinal) return {};
            return OrdinalValue(type, ordinal);
        }
        }
    }

    std::optional<TStreamValue> MethodValue(const TMethod& method) const {
        if (!method.Code || method.Data != &root_) return {};
        const TMethodInfo* info = FindMethodByCode(root_.ClassInfo(), method.Code);
        if (!info) return {};
        TStreamValue v;
        v.Type = TValueType::Ident;
        v.Text = info->Name;
        return v;
    }

    static TStreamValue OrdinalValue(const TTypeInfo& type, int64_t ordinal) {
        TStreamValue v;
        switch (type.Kind) {
        case TTypeKind::Enumeration:
            if (&type == &TypeBoolean) {
                v.Type = ordinal ? TValueType::True : TValueType::False;
                return v;
            }
            v.Type = TValueType::Ident;
            v.Text = EnumName(type, ordinal);
            return v;
        case TTypeKind::Set:
            v.Type = TValueType::Set;
            for (int bit = 0; bit < 32; ++bit)
                if (ordinal & (int64_t{1} << bit)) v.Names.emplace_back(EnumName(*type.ElementType, bit));
            return v;
        case TTypeKind::Char: return StringStreamValue(std::wstring(1, static_cast<wchar_t>(ordinal)));
        default:
            if (std::wstring ident; IntToIdent(type, ordinal, ident)) {
                v.Type = TValueType::Ident;
                v.Text = ident;
                return v;
            }
            return IntegerStreamValue(ordinal);
        }
    }

    void ClassProperty(const TObject& instance, const TPropInfo& prop, const std::wstring& path,
                       std::vector<TStreamProperty>& out) const {
        TObject* object = std::get<TObject*>(prop.Get(instance));
        if (!object) return;
        if (InheritsFrom(prop.Type->ClassType(), TComponent::StaticClassInfo())) {
            if (!prop.Set) return;
            std::wstring name = ReferenceName(static_cast<const TComponent&>(*object));
            if (name.empty()) return;
            TStreamValue v;
            v.Type = TValueType::Ident;
            v.Text = name;
            out.push_back({path, std::move(v)});
        } else if (auto* collection = dynamic_cast<const TCollection*>(object)) {
            if (collection->Count() == 0) return;
            TStreamValue v;
            v.Type = TValueType::Collection;
            for (int i = 0; i < collection->Count(); ++i) {
                TStreamItem item;
                Properties(*collection->Items(i), L"", item.Properties);
                v.Items.push_back(std::move(item));
            }
            out.push_back({path, std::move(v)});
        } else {
            Properties(*object, path + L".", out);
        }
    }

    // How the stream names a referenced component: by its name within the
    // root, or with its root's name in front when it belongs to another.
    std::wstring ReferenceName(const TComponent& target) const {
        if (target.Name().empty()) return {};
        if (&target == &root_ || target.Owner() == &root_) return target.Name();
        const TComponent* owner = target.Owner();
        if (!owner || owner->Name().empty()) return {};
        return owner->Name() + L"." + target.Name();
    }

    const TComponent& root_;
    const TComponentFilter& include_;
};

}  // namespace

TStreamObject WriteComponentTree(const TComponent& root, const TComponentFilter& include) {
    return TreeWriter(root, include).Object(root);
}

std::string ComponentToBinary(const TComponent& root, const TComponentFilter& include) {
    return WriteBinaryStream(WriteComponentTree(root, include));
}

std::wstring ComponentToText(const TComponent& root, const TComponentFilter& include) {
    return WriteTextForm(WriteComponentTree(root, include));
}

}  // namespace kf

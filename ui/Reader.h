#pragma once
// Reads a binary component stream into components: the root object into an
// existing root component, each child object into a new component of a
// registered class owned by the root and placed in its enclosing object.
//
// The whole stream is parsed before any component is touched, so a damaged
// stream fails with EReadError "Invalid stream format" and changes nothing.
// Errors the reader can recover from (an unknown class or property, a value
// that does not fit its property) go to Error: answering true skips the
// object or property and reading goes on; the base answers false, and the
// error is raised. Errors inside a property with its own stream data are
// raised regardless.
#include <span>
#include <string>
#include <vector>

#include "ui/Component.h"
#include "ui/StreamValue.h"

namespace kf {

class TReader {
public:
    // Stream: the binary component stream from its signature on.
    explicit TReader(std::span<const uint8_t> stream) : stream_(stream) {}
    virtual ~TReader() = default;
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // The root object's class name is not checked; its name, made unique
    // among the global components ("%s_%d"), becomes Root's name.
    void ReadRootComponent(TComponent& root);
    TComponent* Root() const { return root_; }
    // The class the stream names for the root (once ReadRootComponent ran).
    const std::wstring& RootClassName() const { return rootClassName_; }

protected:
    virtual bool Error(const std::wstring& message);
    // Gives a component the reader created its stream name.
    virtual void SetName(TComponent& component, const std::wstring& name);

private:
    struct Fixup {
        TObject* Instance;
        const TPropInfo* Prop;
        std::wstring Name;
        std::wstring Context;
    };

    void ReadObjectBody(TComponent& component, const TStreamObject& object);
    void ReadChild(const TStreamObject& object, TComponent& parent, TComponent& owner);
    TComponent* CreateChild(const TStreamObject& object, TComponent& parent, TComponent& owner);
    void ReadProperties(TObject& instance, const std::vector<TStreamProperty>& props,
                        const std::wstring& context);
    void ReadProperty(TObject& instance, const TStreamProperty& prop, const std::wstring& context);
    void SetPropertyValue(TObject& instance, const TPropInfo& prop, const TStreamValue& value,
                          const std::wstring& context);
    void SetClassValue(TObject& instance, const TPropInfo& prop, const TStreamValue& value,
                       const std::wstring& context);
    void ReadCollection(TObject* collection, const TStreamValue& value, const std::wstring& context);
    void ResolveFixups();
    TComponent* FindReference(const std::wstring& name) const;
    void Recover(const std::wstring& message);

    std::span<const uint8_t> stream_;
    TComponent* root_ = nullptr;
    std::wstring rootClassName_;
    std::vector<TComponent*> loaded_;
    std::vector<Fixup> fixups_;
};

// The unique form of Name among the global components: Name itself when no
// global component has it, else Name followed by "_1", "_2" and so on.
std::wstring UniqueGlobalName(const std::wstring& name, const TComponent* except);

// Reads a component's text form (the text of a form file) into Root, as
// ReadRootComponent does.
void ReadComponentText(TComponent& root, std::wstring_view text);

}  // namespace kf

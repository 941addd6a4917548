#pragma once
// A component that holds the property list of one instance, for code that
// reads and writes properties by name (the page rules).
#include <memory>

#include "designer/PropertyList.h"

namespace kf {

class TCustomPropertyInterface : public TComponent {
    KF_CLASS_INFO
public:
    // Root and Instance start as Owner.
    explicit TCustomPropertyInterface(TComponent* owner);

    TComponent* Root() const { return root_; }
    TComponent* Instance() const { return instance_; }
    // Setting either to another value rebuilds the list.
    void SetRoot(TComponent* root);
    void SetInstance(TComponent* instance);
    int PropertyCount() { return List().Count(); }
    TProperty* Properties(int index) { return List().Properties(index); }
    // The list, made by CreatePropertyList when first asked for.
    TPropertyList& List();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    virtual std::unique_ptr<TPropertyList> CreatePropertyList() { return std::make_unique<TPropertyList>(nullptr); }

private:
    void Watch(TComponent* old, TComponent* now);

    TComponent* root_ = nullptr;
    TComponent* instance_ = nullptr;
    std::unique_ptr<TPropertyList> list_;
};

class TPropertyInterface : public TCustomPropertyInterface {
    KF_CLASS_INFO
public:
    using TCustomPropertyInterface::TCustomPropertyInterface;
};

}  // namespace kf

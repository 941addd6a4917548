#pragma once
// The machine's identifier for "Generate System ID": the MD5 digest of the
// property values that WMI reports for the base board, the operating system,
// the BIOS and the processor, each class chosen or left out.
#include "engine/ComInit.h"
#include "engine/WmiText.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kf {

// One object of a query's result.
class IWmiObject {
public:
    virtual ~IWmiObject() = default;
    // The property's value; raises when the class has no such property.
    virtual void Get(std::wstring_view property, TVariant& value) const = 0;
};

// The WMI service of the local computer; the default is the system's
// ("root\cimv2"). Raises when the service or a query fails.
class IWmiService {
public:
    virtual ~IWmiService() = default;
    virtual void ExecQuery(std::wstring_view wql, const std::function<void(const IWmiObject&)>& visit) = 0;
};

// The local computer's WMI service ("root\cimv2"); raises when it cannot be
// reached. The calling thread must have COM.
std::unique_ptr<IWmiService> OpenLocalWmi();

class THardwareId {
public:
    // Collects the identifier text at once (a failure raises from here).
    // Service replaces the system's WMI (tests).
    THardwareId(bool baseBoard, bool processor, bool bios, bool operatingSystem, IWmiService* service = nullptr);
    // 32 lower-case hexadecimal digits; characters outside ASCII hash as "?".
    std::wstring GetIdHash() const;
    // The collected values, no separators: base board, operating system, BIOS, processor.
    const std::string& IdentifierText() const { return text_; }

private:
    void Collect(IWmiService& service);

    TComInit com_;
    unsigned operatingSystem_, bios_, processor_, baseBoard_;  // property bits
    std::string text_;
};

}  // namespace kf

#pragma once
// The machine's identifier for "Generate System ID": the MD5 digest of the
// property values that WMI reports for the base board, the operating system,
// the BIOS and the processor, each class chosen or left out.
#include "engine/platform/ComInit.h"
#include "engine/platform/WmiQuery.h"

#include <string>

namespace kf {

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

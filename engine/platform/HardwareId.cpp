#include "engine/platform/HardwareId.h"

#include "engine/core/Text.h"
#include "engine/core/TextDigest.h"

#include <array>
#include <initializer_list>

namespace kf {

namespace {

struct TWmiClass {
    const wchar_t* query;
    std::initializer_list<const wchar_t*> properties;  // bit 0 first
};

const TWmiClass kBaseBoard{L"SELECT * FROM Win32_BaseBoard", {L"SerialNumber", L"Manufacturer", L"Product", L"Model"}};
const TWmiClass kOperatingSystem{
    L"SELECT * FROM Win32_OperatingSystem",
    {L"BuildNumber", L"BuildType", L"Manufacturer", L"Name", L"SerialNumber", L"Version"}};
const TWmiClass kBios{L"SELECT * FROM Win32_BIOS",
                      {L"BIOSVersion", L"BuildNumber", L"Description", L"Manufacturer", L"Name", L"SerialNumber",
                       L"Version"}};
const TWmiClass kProcessor{L"SELECT * FROM Win32_Processor",
                           {L"Description", L"Manufacturer", L"Name", L"ProcessorId", L"UniqueId"}};

}  // namespace

THardwareId::THardwareId(bool baseBoard, bool processor, bool bios, bool operatingSystem, IWmiService* service)
    : operatingSystem_(operatingSystem ? 63 : 0),
      bios_(bios ? 127 : 0),
      processor_(processor ? 31 : 0),
      baseBoard_(baseBoard ? 15 : 0) {
    if (service) {
        Collect(*service);
    } else {
        Collect(*OpenLocalWmi());
    }
}

void THardwareId::Collect(IWmiService& service) {
    const std::array<std::pair<const TWmiClass*, unsigned>, 4> chosen = {
        {{&kBaseBoard, baseBoard_}, {&kOperatingSystem, operatingSystem_}, {&kBios, bios_}, {&kProcessor, processor_}}};
    for (const auto& [wmiClass, bits] : chosen) {
        if (bits == 0) continue;
        service.ExecQuery(wmiClass->query, [&](const IWmiObject& object) {
            unsigned bit = 1;
            for (const wchar_t* property : wmiClass->properties) {
                if (bits & bit) {
                    TVariant value;
                    object.Get(property, value);
                    text_ += WmiValueToText(value.Get());
                }
                bit <<= 1;
            }
        });
    }
}

std::wstring THardwareId::GetIdHash() const { return Md5HexOfText(AnsiToWide(text_)); }

}  // namespace kf

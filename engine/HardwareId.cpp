#include "engine/HardwareId.h"

#include "engine/OleError.h"
#include "engine/Text.h"
#include "engine/TextDigest.h"

#include <wbemidl.h>
#include <wrl/client.h>

#include <array>
#include <initializer_list>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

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

BSTR Text(const wchar_t* text) { return SysAllocString(text); }

class TSystemWmiObject : public IWmiObject {
public:
    explicit TSystemWmiObject(IWbemClassObject* object) : object_(object) {}
    void Get(std::wstring_view property, TVariant& value) const override {
        OleCheck(object_->Get(std::wstring(property).c_str(), 0, &value, nullptr, nullptr));
    }

private:
    IWbemClassObject* object_;
};

class TSystemWmiService : public IWmiService {
public:
    TSystemWmiService() {
        ComPtr<IWbemLocator> locator;
        OleCheck(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&locator)));
        BSTR space = Text(L"root\\cimv2");
        HRESULT connected = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services_);
        SysFreeString(space);
        OleCheck(connected);
        CoSetProxyBlanket(services_.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                          RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    }
    void ExecQuery(std::wstring_view wql, const std::function<void(const IWmiObject&)>& visit) override {
        BSTR language = Text(L"WQL"), query = Text(std::wstring(wql).c_str());
        ComPtr<IEnumWbemClassObject> objects;
        HRESULT asked = services_->ExecQuery(language, query, 0, nullptr, &objects);
        SysFreeString(language);
        SysFreeString(query);
        OleCheck(asked);
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        while (objects->Next(WBEM_INFINITE, 1, object.ReleaseAndGetAddressOf(), &returned) == S_OK && returned)
            visit(TSystemWmiObject(object.Get()));
    }

private:
    ComPtr<IWbemServices> services_;
};

}  // namespace

std::unique_ptr<IWmiService> OpenLocalWmi() { return std::make_unique<TSystemWmiService>(); }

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

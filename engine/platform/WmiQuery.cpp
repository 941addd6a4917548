#include "engine/platform/WmiQuery.h"

#include "engine/core/Text.h"
#include "engine/platform/Bstr.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/OleError.h"

#include <algorithm>
#include <cstdio>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

constexpr long kReturnImmediately = WBEM_FLAG_RETURN_IMMEDIATELY;

class TSystemWmiObject : public IWmiObject {
public:
    explicit TSystemWmiObject(IWbemClassObject* object) : object_(object) {}
    void Get(std::wstring_view property, TVariant& value) const override {
        OleCheck(object_->Get(std::wstring(property).c_str(), 0, &value, nullptr, nullptr));
    }
    void EachProperty(
        const std::function<void(std::wstring_view, const VARIANT&, long)>& visit) const override {
        OleCheck(object_->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY));
        for (;;) {
            TBstr name;
            TVariant value;
            CIMTYPE type = 0;
            HRESULT next = object_->Next(0, name.Receive(), &value, &type, nullptr);
            if (next == WBEM_S_NO_MORE_DATA) break;
            OleCheck(next);
            visit(name.Text(), value.Get(), type);
        }
        object_->EndEnumeration();
    }

private:
    IWbemClassObject* object_;
};

void VisitAll(IEnumWbemClassObject* objects, const TWmiVisit& visit) {
    ComPtr<IWbemClassObject> object;
    for (;;) {
        ULONG returned = 0;
        HRESULT next = objects->Next(WBEM_INFINITE, 1, object.ReleaseAndGetAddressOf(), &returned);
        OleCheck(next);
        if (next != S_OK || returned == 0) return;
        visit(TSystemWmiObject(object.Get()));
    }
}

class TSystemWmiService : public IWmiService {
public:
    TSystemWmiService(const std::wstring& computer, const std::wstring& space, const std::wstring& user,
                      const std::wstring& password)
        : connection_(computer, space, user, password) {}
    void ExecQuery(std::wstring_view wql, const TWmiVisit& visit) override {
        TBstr language(L"WQL"), query{std::wstring(wql)};
        ComPtr<IEnumWbemClassObject> objects;
        OleCheck(connection_.Services()->ExecQuery(language.Get(), query.Get(), kReturnImmediately, nullptr,
                                                   &objects));
        VisitAll(objects.Get(), visit);
    }
    void InstancesOf(std::wstring_view className, const TWmiVisit& visit) override {
        TBstr name{std::wstring(className)};
        ComPtr<IEnumWbemClassObject> objects;
        OleCheck(connection_.Services()->CreateInstanceEnum(name.Get(), kReturnImmediately | WBEM_FLAG_SHALLOW,
                                                            nullptr, &objects));
        VisitAll(objects.Get(), visit);
    }

private:
    TWmiConnection connection_;
};

// One instance's row; the header grows by the names it has not seen.
void AddRow(T2DimStrArray& table, const IWmiObject& object, int& properties) {
    if (table.empty()) table.push_back({L"Instance"});
    std::vector<std::wstring>& header = table.front();
    std::vector<std::wstring> row(header.size());
    row[0] = IntToText(static_cast<long long>(table.size()));
    properties = 0;
    object.EachProperty([&](std::wstring_view name, const VARIANT& value, long cimType) {
        ++properties;
        size_t column = WmiColumnIndex(table, name);
        if (column == 0) {
            header.emplace_back(name);
            for (size_t r = 1; r < table.size(); ++r) table[r].resize(header.size());
            row.resize(header.size());
            column = header.size() - 1;
        }
        row[column] = WmiValueText(value, cimType);
    });
    table.push_back(std::move(row));
}

}  // namespace

struct TWmiConnection::TIdentity {
    std::wstring Domain, User, Password;
    SEC_WINNT_AUTH_IDENTITY_W Value{};

    TIdentity(const std::wstring& user, const std::wstring& password) : User(user), Password(password) {
        size_t slash = User.find(L'\\');
        if (slash != std::wstring::npos) {
            Domain = User.substr(0, slash);
            User.erase(0, slash + 1);
        }
        Value.User = reinterpret_cast<unsigned short*>(User.data());
        Value.UserLength = static_cast<unsigned long>(User.size());
        Value.Domain = reinterpret_cast<unsigned short*>(Domain.data());
        Value.DomainLength = static_cast<unsigned long>(Domain.size());
        Value.Password = reinterpret_cast<unsigned short*>(Password.data());
        Value.PasswordLength = static_cast<unsigned long>(Password.size());
        Value.Flags = SEC_WINNT_AUTH_IDENTITY_UNICODE;
    }
    ~TIdentity() { WipeText(Password); }
};

TWmiConnection::TWmiConnection(const std::wstring& computer, const std::wstring& space, const std::wstring& user,
                               const std::wstring& password, long flags) {
    ComPtr<IWbemLocator> locator;
    OleCheck(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&locator)));
    TBstr path(computer.empty() ? space : L"\\\\" + computer + L"\\" + space);
    TBstr userName(user), secret(password);
    bool named = !user.empty();
    OleCheck(locator->ConnectServer(path.Get(), named ? userName.Get() : nullptr, named ? secret.Get() : nullptr,
                                    nullptr, flags, nullptr, nullptr, &services_));
    if (named) identity_ = std::make_unique<TIdentity>(user, password);
    // The proxy must impersonate; a call as another user that would go out
    // under the caller's own account fails instead. An in-process service
    // has no proxy to set, which is no failure for the caller's account.
    HRESULT blanket = CoSetProxyBlanket(services_.Get(), RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_DEFAULT,
                                        COLE_DEFAULT_PRINCIPAL, RPC_C_AUTHN_LEVEL_DEFAULT,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, identity_ ? &identity_->Value : nullptr,
                                        EOAC_NONE);
    if (named) OleCheck(blanket);
}

TWmiConnection::~TWmiConnection() { services_.Reset(); }

std::unique_ptr<IWmiService> ConnectWmi(const std::wstring& computer, const std::wstring& space,
                                        const std::wstring& user, const std::wstring& password) {
    return std::make_unique<TSystemWmiService>(computer, space, user, password);
}

std::unique_ptr<IWmiService> OpenLocalWmi() { return ConnectWmi(L"", L"root\\cimv2", L"", L""); }

std::wstring WmiErrorText(HRESULT result) {
    ComPtr<IWbemStatusCodeText> texts;
    TBstr text;
    if (SUCCEEDED(CoCreateInstance(CLSID_WbemStatusCodeText, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&texts))) &&
        SUCCEEDED(texts->GetErrorCodeText(result, 0, 0, text.Receive()))) {
        std::wstring message = Trim(text.Text());
        if (!message.empty()) return message;
    }
    std::wstring system = Trim(SystemErrorText(static_cast<unsigned long>(result)));
    if (!system.starts_with(L"System error ")) return system;
    wchar_t code[32];
    swprintf(code, 32, L"WMI error 0x%08lX", static_cast<unsigned long>(result));
    return code;
}

int WmiQueryTable(IWmiService& service, const std::wstring& query, T2DimStrArray& table, int& count,
                  std::wstring& errorText) {
    errorText.clear();
    count = 0;
    table.clear();
    int properties = 0;
    try {
        TWmiVisit add = [&](const IWmiObject& object) {
            AddRow(table, object, properties);
            ++count;
        };
        if (query.starts_with(L"SELECT")) {
            service.ExecQuery(query, add);
        } else {
            service.InstancesOf(query, add);
        }
        return properties;
    } catch (const EOleSysError& failure) {
        errorText = WmiErrorText(failure.ErrorCode());
    } catch (const EEngineError& failure) {
        errorText = Trim(failure.Message());
    }
    return -1;
}

int WmiQueryTable(const std::wstring& computer, const std::wstring& space, const std::wstring& user,
                  const std::wstring& password, const std::wstring& query, T2DimStrArray& table, int& count,
                  std::wstring& errorText) {
    try {
        return WmiQueryTable(*ConnectWmi(computer, space, user, password), query, table, count, errorText);
    } catch (const EOleSysError& failure) {
        table.clear();
        count = 0;
        errorText = WmiErrorText(failure.ErrorCode());
        return -1;
    }
}

size_t WmiColumnIndex(const T2DimStrArray& table, std::wstring_view name) {
    if (table.empty()) return 0;
    const std::vector<std::wstring>& header = table.front();
    for (size_t column = 1; column < header.size(); ++column)
        if (header[column] == name) return column;
    return 0;
}

std::wstring WmiFirstRowValue(const T2DimStrArray& table, std::wstring_view name) {
    size_t column = WmiColumnIndex(table, name);
    if (column == 0 || table.size() < 2 || column >= table[1].size()) return {};
    return table[1][column];
}

std::wstring GetBaseBoardName(IWmiService* service) {
    T2DimStrArray table;
    int count = 0, properties = -1;
    std::wstring error;
    const std::wstring query = L"SELECT Manufacturer, Product FROM Win32_BaseBoard";
    if (service) {
        properties = WmiQueryTable(*service, query, table, count, error);
    } else {
        TComInit com;
        properties = WmiQueryTable(L"", L"root\\CIMV2", L"", L"", query, table, count, error);
    }
    if (count != 1 || properties <= 1) return {};
    return WmiFirstRowValue(table, L"Manufacturer") + L" " + WmiFirstRowValue(table, L"Product");
}

}  // namespace kf

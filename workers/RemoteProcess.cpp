#include "workers/RemoteProcess.h"

#include "engine/Bstr.h"
#include "engine/ComInit.h"
#include "engine/OleError.h"
#include "engine/SystemError.h"
#include "engine/Text.h"

#include <wbemcli.h>
#include <wrl/client.h>

#include <cstdio>

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

// WMI's own text for its codes, the system's for the others.
std::wstring FailureText(HRESULT result) {
    ComPtr<IWbemStatusCodeText> texts;
    TBstr text;
    if (SUCCEEDED(CoCreateInstance(CLSID_WbemStatusCodeText, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&texts))) &&
        SUCCEEDED(texts->GetErrorCodeText(result, 0, 0, text.Receive()))) {
        std::wstring message = Trim(text.Text());
        if (!message.empty()) return message;
    }
    std::wstring system = SystemErrorText(static_cast<unsigned long>(result));
    if (!system.starts_with(L"System error ")) return system;
    wchar_t code[32];
    swprintf(code, 32, L"WMI error 0x%08lX", static_cast<unsigned long>(result));
    return code;
}

// The credentials the services' proxy uses for its calls; none for the
// caller's own.
struct TIdentity {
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
    ~TIdentity() { SecureZeroMemory(Password.data(), Password.size() * sizeof(wchar_t)); }
};

ComPtr<IWbemServices> Connect(const std::wstring& computer, const std::wstring& user, const std::wstring& password) {
    ComPtr<IWbemLocator> locator;
    OleCheck(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&locator)));
    TBstr path(L"\\\\" + (computer.empty() ? std::wstring(L".") : computer) + L"\\root\\CIMV2");
    TBstr userName(user), secret(password);
    ComPtr<IWbemServices> services;
    OleCheck(locator->ConnectServer(path.Get(), user.empty() ? nullptr : userName.Get(),
                                    user.empty() ? nullptr : secret.Get(), nullptr, WBEM_FLAG_CONNECT_USE_MAX_WAIT,
                                    nullptr, nullptr, &services));
    return services;
}

// The "ReturnValue" of Win32_Process.Create: 0 when the process started.
long CreateReturnValue(IWbemClassObject* outputs) {
    VARIANT value;
    VariantInit(&value);
    OleCheck(outputs->Get(L"ReturnValue", 0, &value, nullptr, nullptr));
    HRESULT converted = VariantChangeType(&value, &value, 0, VT_I4);
    long code = value.lVal;
    VariantClear(&value);
    OleCheck(converted);
    return code;
}

// Empty when the process started, else the method's refusal.
std::wstring CreateProcessThrough(IWbemServices* services, const std::wstring& commandLine) {
    TBstr className(L"Win32_Process"), methodName(L"Create");
    ComPtr<IWbemClassObject> processClass, inputs, parameters, outputs;
    OleCheck(services->GetObject(className.Get(), 0, nullptr, &processClass, nullptr));
    OleCheck(processClass->GetMethod(methodName.Get(), 0, &inputs, nullptr));
    OleCheck(inputs->SpawnInstance(0, &parameters));
    TBstr line(commandLine);
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = line.Get();
    OleCheck(parameters->Put(L"CommandLine", 0, &value, 0));
    OleCheck(services->ExecMethod(className.Get(), methodName.Get(), 0, nullptr, parameters.Get(), &outputs, nullptr));
    if (!outputs) throw EOleSysError(E_UNEXPECTED);
    long code = CreateReturnValue(outputs.Get());
    return code == 0 ? std::wstring() : L"The process was not created: ReturnValue " + std::to_wstring(code);
}

}  // namespace

std::wstring WmiCreateRemoteProcess(const std::wstring& commandLine, const std::wstring& computer,
                                    const std::wstring& user, const std::wstring& password) {
    TComInit com;
    try {
        ComPtr<IWbemServices> services = Connect(computer, user, password);
        TIdentity identity(user, password);
        OleCheck(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_DEFAULT, COLE_DEFAULT_PRINCIPAL,
                                   RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                                   user.empty() ? nullptr : &identity.Value, EOAC_NONE));
        return CreateProcessThrough(services.Get(), commandLine);
    } catch (const EOleSysError& failure) {
        return FailureText(failure.ErrorCode());
    }
}

}  // namespace kf

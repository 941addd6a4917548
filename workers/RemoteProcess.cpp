#include "workers/RemoteProcess.h"

#include "engine/platform/Bstr.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/OleError.h"
#include "engine/platform/WmiQuery.h"

namespace kf {

namespace {

using Microsoft::WRL::ComPtr;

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
        TWmiConnection connection(computer.empty() ? L"." : computer, L"root\\CIMV2", user, password,
                                  WBEM_FLAG_CONNECT_USE_MAX_WAIT);
        return CreateProcessThrough(connection.Services(), commandLine);
    } catch (const EOleSysError& failure) {
        return WmiErrorText(failure.ErrorCode());
    }
}

}  // namespace kf

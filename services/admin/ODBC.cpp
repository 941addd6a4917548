#include "services/admin/ODBC.h"

#include "engine/platform/SystemLibrary.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace kf {

namespace {

std::mutex moduleLock;
HMODULE module = nullptr;

FARPROC Entry(const char* name) {
    std::lock_guard guard(moduleLock);
    if (!module) module = LoadSystemLibrary(L"odbccp32.dll");
    return module ? GetProcAddress(module, name) : nullptr;
}

struct TInstallerError {
    DWORD Code;
    std::wstring_view Text;
};

constexpr TInstallerError kErrorTexts[] = {
    {1, L"General installer error"},
    {3, L"Invalid window handle"},
    {5, L"Invalid type of request"},
    {6, L"Could not load the driver or translator setup library"},
    {7, L"Invalid driver or translator name"},
    {8, L"Invalid keyword-value pairs"},
    {11, L"Request failed"},
    {21, L"Out of memory"},
};

}  // namespace

namespace {

bool CallInstaller(HWND window, WORD request, const std::wstring& driver, const std::wstring& attributes) {
    using ConfigFn = BOOL(WINAPI*)(HWND, WORD, LPCWSTR, LPCWSTR);
    auto config = reinterpret_cast<ConfigFn>(Entry("SQLConfigDataSourceW"));
    return config && config(window, request, driver.c_str(), attributes.c_str());
}

TOdbcConfigCall configCall = CallInstaller;

}  // namespace

bool OdbcConfigDataSource(HWND window, WORD request, const std::wstring& driver, const std::wstring& attributes) {
    return configCall(window, request, driver, attributes);
}

TOdbcConfigCall SetOdbcConfigCall(TOdbcConfigCall call) {
    return std::exchange(configCall, call ? call : CallInstaller);
}

short OdbcGetInstallerError(WORD errorIndex, DWORD& errorCode, wchar_t* message, WORD messageMax,
                            WORD& messageLength) {
    using ErrorFn = short(WINAPI*)(WORD, DWORD*, LPWSTR, WORD, WORD*);
    auto error = reinterpret_cast<ErrorFn>(Entry("SQLInstallerErrorW"));
    return error ? error(errorIndex, &errorCode, message, messageMax, &messageLength) : -1;
}

std::wstring OdbcInstallerErrorText(DWORD code) {
    for (const auto& entry : kErrorTexts)
        if (entry.Code == code) return std::wstring(entry.Text);
    return {};
}

bool OdbcFirstError(DWORD& code, std::wstring& text, std::wstring& message) {
    wchar_t buffer[512] = {};
    WORD length = 0;
    code = 0;
    short result = OdbcGetInstallerError(1, code, buffer, 511, length);
    // 0 and 1: success (with information); -1 and 100: no error to tell.
    bool known = result == 0 || result == 1;
    text = known ? OdbcInstallerErrorText(code) : L"";
    message = buffer;
    return known;
}

}  // namespace kf

#include "net/WinsockApi.h"

#include "engine/core/Text.h"
#include "engine/platform/SystemLibrary.h"
#include "net/SocketError.h"

#include <array>
#include <atomic>
#include <mutex>

namespace kf {

namespace {

constexpr const char* kNames[] = {
#define KF_WS_NAME(name) #name,
    KF_WINSOCK_FUNCTIONS(KF_WS_NAME)
#undef KF_WS_NAME
};
static_assert(std::size(kNames) == static_cast<size_t>(WsFn::Count));

struct WinsockState {
    std::mutex lock;
    HMODULE wsock32 = nullptr;
    HMODULE ws2_32 = nullptr;
    WSADATA startup{};
    std::array<std::atomic<void*>, static_cast<size_t>(WsFn::Count)> addresses{};
    int socketCount = 0;
    std::atomic<int> runningCalls{0};
    uint8_t reqVerLow = 1;
    uint8_t reqVerHigh = 1;

    // The unit's shut-down: the library goes when nothing counts on it.
    ~WinsockState() {
        if (socketCount <= 0) UnloadLocked();
    }

    // Unloads unless a socket or a running call needs the library. A call
    // that starts meanwhile either finds its function gone (and loads the
    // library again, after this) or is seen running here.
    void UnloadLocked() {
        if (!wsock32 || socketCount > 0 || runningCalls.load() != 0) return;
        for (auto& address : addresses) address.store(nullptr);
        if (runningCalls.load() != 0) return;
        auto cleanup = reinterpret_cast<decltype(&::WSACleanup)>(
            reinterpret_cast<void*>(GetProcAddress(wsock32, "WSACleanup")));
        if (cleanup) cleanup();
        if (ws2_32) FreeLibrary(ws2_32);
        FreeLibrary(wsock32);
        ws2_32 = wsock32 = nullptr;
    }
};

WinsockState& State() {
    static WinsockState state;
    return state;
}

[[noreturn]] void RaiseLoadError(const std::wstring& what, unsigned long code) {
    throw ESocketException(what + L" - " + SysErrorText(code));
}

void LoadWsock32Locked(WinsockState& state) {
    if (state.wsock32) return;
    HMODULE module = LoadSystemLibrary(L"wsock32.dll");
    if (!module) RaiseLoadError(L"Unable to load wsock32.dll", GetLastError());
    auto startup = reinterpret_cast<decltype(&::WSAStartup)>(
        reinterpret_cast<void*>(GetProcAddress(module, "WSAStartup")));
    if (!startup) {
        unsigned long error = GetLastError();
        FreeLibrary(module);
        RaiseLoadError(L"Procedure WSAStartup not found in wsock32.dll", error);
    }
    int result = startup(MAKEWORD(state.reqVerLow, state.reqVerHigh), &state.startup);
    if (result != 0) {
        FreeLibrary(module);
        RaiseLoadError(L"Winsock startup error wsock32.dll", static_cast<unsigned long>(result));
    }
    state.wsock32 = module;
}

HMODULE LibraryForLocked(WinsockState& state, WsFn function) {
    LoadWsock32Locked(state);
    if (function != WsFn::WSAIoctl) return state.wsock32;
    if (!state.ws2_32) {
        state.ws2_32 = LoadSystemLibrary(L"ws2_32.dll");
        if (!state.ws2_32) RaiseLoadError(L"Unable to load ws2_32.dll", GetLastError());
    }
    return state.ws2_32;
}

bool SetVersionByte(uint8_t& field, uint8_t value) {
    WinsockState& state = State();
    std::lock_guard guard(state.lock);
    if (field == value) return true;
    if (state.wsock32) return false;
    field = value;
    return true;
}

}  // namespace

void* WinsockAddress(WsFn function) {
    WinsockState& state = State();
    auto& slot = state.addresses[static_cast<size_t>(function)];
    if (void* address = slot.load()) return address;
    std::lock_guard guard(state.lock);
    if (void* address = slot.load()) return address;
    HMODULE module = LibraryForLocked(state, function);
    const char* name = kNames[static_cast<size_t>(function)];
    void* address = reinterpret_cast<void*>(GetProcAddress(module, name));
    if (!address) {
        std::wstring library = function == WsFn::WSAIoctl ? L"ws2_32.dll" : L"wsock32.dll";
        RaiseLoadError(L"Procedure " + AnsiToWide(name) + L" not found in " + library, GetLastError());
    }
    slot.store(address);
    return address;
}

TWinsockCall::TWinsockCall() { State().runningCalls.fetch_add(1); }
TWinsockCall::~TWinsockCall() { State().runningCalls.fetch_sub(1); }

int WinsockCallsRunning() { return State().runningCalls.load(); }

void WinsockAddSocket() {
    std::lock_guard guard(State().lock);
    ++State().socketCount;
}

void WinsockReleaseSocket() {
    WinsockState& state = State();
    std::lock_guard guard(state.lock);
    if (--state.socketCount == 0) state.UnloadLocked();
}

void UnloadWinsock() {
    WinsockState& state = State();
    std::lock_guard guard(state.lock);
    state.UnloadLocked();
}

bool WinsockLoaded() {
    std::lock_guard guard(State().lock);
    return State().wsock32 != nullptr;
}

int WSocket_gethostname(std::string& name) {
    name.assign(256, '\0');
    int result = ws::gethostname(name.data(), 256);
    if (result < 0) name.clear();
    else name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    return result;
}

int WSocket_setsockopt(SOCKET s, int level, int option, const char* value, int length) {
    return ws::setsockopt(s, level, option, value, length);
}

int WSocket_getsockopt(SOCKET s, int level, int option, char* value, int* length) {
    return ws::getsockopt(s, level, option, value, length);
}

int WSocket_WSAIoctl(SOCKET s, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned) {
    TWinsockCall call;
    return WinsockFunction<decltype(&::WSAIoctl)>(WsFn::WSAIoctl)(s, code, in, inSize, out, outSize, returned,
                                                                  nullptr, nullptr);
}

std::string WSocket_inet_ntoa(in_addr address) {
    const char* text = ws::inet_ntoa(address);
    return text ? std::string(text) : std::string();
}

uint8_t ReqVerLow() {
    std::lock_guard guard(State().lock);
    return State().reqVerLow;
}

uint8_t ReqVerHigh() {
    std::lock_guard guard(State().lock);
    return State().reqVerHigh;
}
bool SetReqVerLow(uint8_t value) { return SetVersionByte(State().reqVerLow, value); }
bool SetReqVerHigh(uint8_t value) { return SetVersionByte(State().reqVerHigh, value); }

}  // namespace kf

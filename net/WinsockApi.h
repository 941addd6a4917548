#pragma once
// WinSock 1.1, bound by name at run time: "wsock32.dll" (and "ws2_32.dll" for
// WSAIoctl) is loaded from the system folder on the first call of any entry,
// started with the requested version, and each function is looked up once.
// The library is unloaded when the last socket is destroyed and no call
// into it runs; the next call loads it again. Load, start-up and lookup
// failures raise ESocketException.
#include <winsock2.h>

#include <cstdint>
#include <string>

namespace kf {

#define KF_WINSOCK_FUNCTIONS(X)                                                                          \
    X(WSAStartup) X(WSACleanup) X(WSASetLastError) X(WSAGetLastError) X(WSACancelAsyncRequest)           \
    X(WSAAsyncGetHostByName) X(WSAAsyncGetHostByAddr) X(WSAAsyncSelect) X(getservbyname) X(getprotobyname) \
    X(gethostbyname) X(gethostbyaddr) X(gethostname) X(socket) X(shutdown) X(setsockopt) X(getsockopt)   \
    X(sendto) X(send) X(recv) X(recvfrom) X(ntohs) X(htons) X(listen) X(ioctlsocket) X(inet_ntoa)         \
    X(inet_addr) X(getsockname) X(getpeername) X(connect) X(closesocket) X(bind) X(accept) X(WSAIoctl)

enum class WsFn {
#define KF_WS_ENUM(name) name,
    KF_WINSOCK_FUNCTIONS(KF_WS_ENUM)
#undef KF_WS_ENUM
    Count
};

// The address of a bound function, binding it on first use.
void* WinsockAddress(WsFn function);

template <typename Fn>
Fn WinsockFunction(WsFn function) {
    return reinterpret_cast<Fn>(WinsockAddress(function));
}

// Keeps the library loaded while a call into it runs: every entry below
// holds one, so no other thread can unload the library under a call.
class TWinsockCall {
public:
    TWinsockCall();
    ~TWinsockCall();
    TWinsockCall(const TWinsockCall&) = delete;
    TWinsockCall& operator=(const TWinsockCall&) = delete;
};

// The calls into WinSock that run now, on any thread.
int WinsockCallsRunning();

// One thin entry per function, with WinSock's signature.
namespace ws {
#define KF_WS_CALL(name) WinsockFunction<decltype(&::name)>(WsFn::name)
inline void WSASetLastError(int e) {
    TWinsockCall call;
    KF_WS_CALL(WSASetLastError)(e);
}
inline int WSAGetLastError() {
    TWinsockCall call;
    return KF_WS_CALL(WSAGetLastError)();
}
inline int WSACancelAsyncRequest(HANDLE h) {
    TWinsockCall call;
    return KF_WS_CALL(WSACancelAsyncRequest)(h);
}
inline HANDLE WSAAsyncGetHostByName(HWND w, u_int m, const char* n, char* b, int l) {
    TWinsockCall call;
    return KF_WS_CALL(WSAAsyncGetHostByName)(w, m, n, b, l);
}
inline HANDLE WSAAsyncGetHostByAddr(HWND w, u_int m, const char* a, int n, int t, char* b, int l) {
    TWinsockCall call;
    return KF_WS_CALL(WSAAsyncGetHostByAddr)(w, m, a, n, t, b, l);
}
inline int WSAAsyncSelect(SOCKET s, HWND w, u_int m, long e) {
    TWinsockCall call;
    return KF_WS_CALL(WSAAsyncSelect)(s, w, m, e);
}
inline servent* getservbyname(const char* n, const char* p) {
    TWinsockCall call;
    return KF_WS_CALL(getservbyname)(n, p);
}
inline protoent* getprotobyname(const char* n) {
    TWinsockCall call;
    return KF_WS_CALL(getprotobyname)(n);
}
inline hostent* gethostbyname(const char* n) {
    TWinsockCall call;
    return KF_WS_CALL(gethostbyname)(n);
}
inline hostent* gethostbyaddr(const char* a, int n, int t) {
    TWinsockCall call;
    return KF_WS_CALL(gethostbyaddr)(a, n, t);
}
inline int gethostname(char* n, int l) {
    TWinsockCall call;
    return KF_WS_CALL(gethostname)(n, l);
}
inline SOCKET socket(int f, int t, int p) {
    TWinsockCall call;
    return KF_WS_CALL(socket)(f, t, p);
}
inline int shutdown(SOCKET s, int how) {
    TWinsockCall call;
    return KF_WS_CALL(shutdown)(s, how);
}
inline int setsockopt(SOCKET s, int l, int o, const char* v, int n) {
    TWinsockCall call;
    return KF_WS_CALL(setsockopt)(s, l, o, v, n);
}
inline int getsockopt(SOCKET s, int l, int o, char* v, int* n) {
    TWinsockCall call;
    return KF_WS_CALL(getsockopt)(s, l, o, v, n);
}
inline int sendto(SOCKET s, const char* b, int n, int f, const sockaddr* a, int l) {
    TWinsockCall call;
    return KF_WS_CALL(sendto)(s, b, n, f, a, l);
}
inline int send(SOCKET s, const char* b, int n, int f) {
    TWinsockCall call;
    return KF_WS_CALL(send)(s, b, n, f);
}
inline int recv(SOCKET s, char* b, int n, int f) {
    TWinsockCall call;
    return KF_WS_CALL(recv)(s, b, n, f);
}
inline int recvfrom(SOCKET s, char* b, int n, int f, sockaddr* a, int* l) {
    TWinsockCall call;
    return KF_WS_CALL(recvfrom)(s, b, n, f, a, l);
}
inline u_short ntohs(u_short v) {
    TWinsockCall call;
    return KF_WS_CALL(ntohs)(v);
}
inline u_short htons(u_short v) {
    TWinsockCall call;
    return KF_WS_CALL(htons)(v);
}
inline int listen(SOCKET s, int backlog) {
    TWinsockCall call;
    return KF_WS_CALL(listen)(s, backlog);
}
inline int ioctlsocket(SOCKET s, long c, u_long* a) {
    TWinsockCall call;
    return KF_WS_CALL(ioctlsocket)(s, c, a);
}
inline char* inet_ntoa(in_addr a) {
    TWinsockCall call;
    return KF_WS_CALL(inet_ntoa)(a);
}
inline unsigned long inet_addr(const char* t) {
    TWinsockCall call;
    return KF_WS_CALL(inet_addr)(t);
}
inline int getsockname(SOCKET s, sockaddr* a, int* l) {
    TWinsockCall call;
    return KF_WS_CALL(getsockname)(s, a, l);
}
inline int getpeername(SOCKET s, sockaddr* a, int* l) {
    TWinsockCall call;
    return KF_WS_CALL(getpeername)(s, a, l);
}
inline int connect(SOCKET s, const sockaddr* a, int l) {
    TWinsockCall call;
    return KF_WS_CALL(connect)(s, a, l);
}
inline int closesocket(SOCKET s) {
    TWinsockCall call;
    return KF_WS_CALL(closesocket)(s);
}
inline int bind(SOCKET s, const sockaddr* a, int l) {
    TWinsockCall call;
    return KF_WS_CALL(bind)(s, a, l);
}
inline SOCKET accept(SOCKET s, sockaddr* a, int* l) {
    TWinsockCall call;
    return KF_WS_CALL(accept)(s, a, l);
}
#undef KF_WS_CALL
}  // namespace ws

// The socket count: every socket component counts itself while it lives.
void WinsockAddSocket();
// Uncounts a socket; unloads WinSock when no socket and no call is left.
void WinsockReleaseSocket();
// Unloads WinSock when it is loaded and nothing counts on it.
void UnloadWinsock();
bool WinsockLoaded();

// Entries for callers that may have no socket component.
int WSocket_gethostname(std::string& name);
int WSocket_setsockopt(SOCKET s, int level, int option, const char* value, int length);
int WSocket_getsockopt(SOCKET s, int level, int option, char* value, int* length);
int WSocket_WSAIoctl(SOCKET s, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned);
std::string WSocket_inet_ntoa(in_addr address);

// The version WSAStartup requests (1.1 unless changed). A change is refused
// (false) while the library is loaded; an unchanged value is accepted.
uint8_t ReqVerLow();
uint8_t ReqVerHigh();
bool SetReqVerLow(uint8_t value);
bool SetReqVerHigh(uint8_t value);

}  // namespace kf

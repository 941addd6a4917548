// The socket's name lookups: asynchronous forward and reverse lookups
// completed through the hidden window, the blocking reverse lookup, and
// their cancellation. At most one asynchronous lookup is pending; starting
// another forgets the first, whose completion is then ignored.
#include "engine/core/Text.h"
#include "net/NameResolution.h"
#include "net/SocketError.h"
#include "net/WSocket.h"
#include "net/WinsockApi.h"

#include <cstring>

namespace kf {

void TCustomWSocket::CancelLookupImpl(bool silent) {
    if (!lookupRequest_) return;
    bool cancelled = ws::WSACancelAsyncRequest(lookupRequest_) == 0;
    lookupRequest_ = nullptr;
    if (cancelled || silent) {
        if (!destroying_) TriggerDnsLookupDone(WSAEINTR);
    } else {
        ReportWinsockError(L"WSACancelAsyncRequest");
    }
}

// Ends a lookup whose name is not valid; otherwise drops the one under way
// and its results.
bool TCustomWSocket::StartLookup(bool validName, const wchar_t* invalidNameError) {
    if (!validName) {
        RaiseSocketError(invalidNameError);
        TriggerDnsLookupDone(WSAEINVAL);
        return false;
    }
    if (lookupRequest_) ws::WSACancelAsyncRequest(lookupRequest_);
    lookupRequest_ = nullptr;
    lookupResult_.clear();
    lookupResults_.clear();
    return true;
}

void TCustomWSocket::DnsLookup(const std::wstring& hostName) {
    if (!StartLookup(!hostName.empty(), L"DNS lookup: invalid host name.")) return;
    std::string name = WideToAnsi(hostName);
    if (IsDottedAddress(name)) {
        uint32_t address = ws::inet_addr(name.c_str());
        if (address != INADDR_NONE) {
            lookupResult_ = AnsiToWide(DottedAddress(address));
            lookupResults_.push_back(lookupResult_);
            return TriggerDnsLookupDone(0);
        }
    }
    if (!HasWindow()) return RaiseSocketError(L"DnsLookup: Window not assigned");
    lookupDoneEarly_ = false;
    lookupRequest_ = ws::WSAAsyncGetHostByName(WindowHandle(), msgHostByName_, name.c_str(), hostEntryBuffer_.data(),
                                               static_cast<int>(hostEntryBuffer_.size()));
    if (!lookupRequest_)
        return RaiseSocketError(hostName + L": can't start DNS lookup - " +
                                WinsockErrorWithCode(ws::WSAGetLastError()));
    if (lookupDoneEarly_) {
        lookupDoneEarly_ = false;
        HandleHostByName(earlyLookupMsg_);
    }
}

void TCustomWSocket::HandleHostByName(const TIcsMessage& msg) {
    if (!lookupRequest_) {
        // The completion came while WSAAsyncGetHostByName had not returned yet.
        earlyLookupMsg_ = msg;
        lookupDoneEarly_ = true;
        return;
    }
    if (reinterpret_cast<HANDLE>(msg.WParam) != lookupRequest_) return;
    lookupRequest_ = nullptr;
    uint16_t error = WSAGETASYNCERROR(msg.LParam);
    if (error == 0) FillAddressResults(reinterpret_cast<const hostent*>(hostEntryBuffer_.data()));
    TriggerDnsLookupDone(error);
}

void TCustomWSocket::FillAddressResults(const hostent* entry) {
    for (char** address = entry->h_addr_list; address && *address; ++address) {
        uint32_t value;
        std::memcpy(&value, *address, sizeof(value));
        lookupResults_.push_back(AnsiToWide(DottedAddress(value)));
    }
    if (!lookupResults_.empty()) lookupResult_ = lookupResults_.front();
}

void TCustomWSocket::FillNameResults(const hostent* entry) {
    lookupResult_ = AnsiToWide(entry->h_name ? entry->h_name : "");
    lookupResults_.push_back(lookupResult_);
    for (char** alias = entry->h_aliases; alias && *alias; ++alias) lookupResults_.push_back(AnsiToWide(*alias));
}

void TCustomWSocket::ReverseLookup(const std::wstring& hostAddr) {
    if (!StartLookup(!hostAddr.empty(), L"Reverse DNS Lookup: Invalid host name.")) return;
    uint32_t address = ws::inet_addr(WideToAnsi(hostAddr).c_str());
    if (!HasWindow()) return RaiseSocketError(L"Reverse DNS Lookup: Window not assigned");
    lookupRequest_ = ws::WSAAsyncGetHostByAddr(WindowHandle(), msgHostByAddr_, reinterpret_cast<const char*>(&address),
                                               4, AF_INET, hostEntryBuffer_.data(),
                                               static_cast<int>(hostEntryBuffer_.size()));
    if (!lookupRequest_)
        RaiseSocketError(hostAddr + L": can't start reverse DNS lookup - " +
                         WinsockErrorWithCode(ws::WSAGetLastError()));
}

void TCustomWSocket::HandleHostByAddr(const TIcsMessage& msg) {
    if (!lookupRequest_ || reinterpret_cast<HANDLE>(msg.WParam) != lookupRequest_) return;
    lookupRequest_ = nullptr;
    uint16_t error = WSAGETASYNCERROR(msg.LParam);
    if (error == 0) FillNameResults(reinterpret_cast<const hostent*>(hostEntryBuffer_.data()));
    TriggerDnsLookupDone(error);
}

void TCustomWSocket::ReverseLookupSync(const std::wstring& hostAddr) {
    if (!StartLookup(!hostAddr.empty() && hostAddr.size() <= 256, L"Reverse DNS Lookup: Invalid host name.")) return;
    uint32_t address = ws::inet_addr(WideToAnsi(hostAddr).c_str());
    const hostent* entry = ws::gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    if (!entry) return TriggerDnsLookupDone(static_cast<uint16_t>(ws::WSAGetLastError()));
    FillNameResults(entry);
    TriggerDnsLookupDone(0);
}

}  // namespace kf

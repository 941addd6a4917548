#include "net/NameResolution.h"

#include "engine/core/Text.h"
#include "net/NetHelpers.h"
#include "net/SocketError.h"
#include "net/WinsockApi.h"

#include <cstring>

namespace kf {

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

std::wstring Wide(std::string_view text) { return AnsiToWide(text); }

std::wstring LastErrorDescription() { return WinsockErrorWithCode(ws::WSAGetLastError()); }

std::string AsciiLowerTrimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    std::string out(first == std::string_view::npos ? std::string_view() : text.substr(first, last - first + 1));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

bool IsDottedAddress(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '.') return false;
    int dots = 0;
    int part = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (++dots > 3 || part > 255) return false;
            if (i + 1 >= text.size() || !IsDigitChar(text[i + 1])) return false;
            part = 0;
        } else if (IsDigitChar(c)) {
            part = part * 10 + (c - '0');
            if (part > 255) return false;
        } else {
            if (text.find_first_not_of(' ', i) != std::string_view::npos) return false;
            break;
        }
    }
    return dots == 3 && part <= 255;
}

uint32_t ResolveHostAddr(const std::string& text) {
    if (text.empty()) throw ESocketException(L"Winsock Resolve Host: '" + Wide(text) + L"' Invalid Hostname.");
    if (IsDottedAddress(text)) {
        uint32_t address = ws::inet_addr(text.c_str());
        if (address != INADDR_NONE || text == "255.255.255.255") return address;
        throw ESocketException(L"Winsock Resolve Host: '" + Wide(text) + L"' Invalid IP address.");
    }
    hostent* entry = ws::gethostbyname(text.c_str());
    if (!entry || !entry->h_addr_list[0])
        throw ESocketException(L"Winsock Resolve Host: Cannot convert host address '" + Wide(text) + L"' - " +
                               LastErrorDescription());
    uint32_t address;
    std::memcpy(&address, entry->h_addr_list[0], sizeof(address));
    return address;
}

int ResolvePortNumber(const std::string& port, const std::string& proto) {
    if (port.empty()) throw ESocketException(L"Winsock Resolve Port: Invalid Port.");
    if (proto.empty()) throw ESocketException(L"Winsock Resolve Port: Invalid Proto.");
    if (IsDigitChar(port[0])) return static_cast<int>(LeadingNumber(port));
    servent* entry = ws::getservbyname(port.c_str(), proto.c_str());
    if (!entry)
        throw ESocketException(L"Winsock Resolve Port: Cannot convert port '" + Wide(port) + L"' - " +
                               LastErrorDescription());
    return ws::ntohs(static_cast<u_short>(entry->s_port));
}

int ResolveProtocolNumber(const std::string& proto) {
    if (proto.empty()) throw ESocketException(L"Winsock Resolve Proto: Invalid Protocol.");
    if (IsDigitChar(proto[0])) return static_cast<int>(LeadingNumber(proto));
    std::string name = AsciiLowerTrimmed(proto);
    if (name == "tcp") return IPPROTO_TCP;
    if (name == "udp") return IPPROTO_UDP;
    if (name == "raw") return IPPROTO_RAW;
    protoent* entry = ws::getprotobyname(name.c_str());
    if (!entry)
        throw ESocketException(L"Winsock Resolve Proto: Cannot convert protocol '" + Wide(proto) + L"' - " +
                               LastErrorDescription());
    return entry->p_proto;
}

std::string GetLocalHostName() {
    std::string name;
    if (WSocket_gethostname(name) < 0) throw ESocketException(L"Winsock Get Host Name failed");
    return name;
}

std::string DottedAddress(uint32_t address) {
    in_addr value;
    value.s_addr = address;
    return WSocket_inet_ntoa(value);
}

}  // namespace kf

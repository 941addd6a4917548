#pragma once
// Blocking conversions used while a socket is set up: a host text to an IPv4
// address, a port text to a port number, a protocol text to its number.
// Texts are byte strings, as WinSock takes them; failures raise
// ESocketException.
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// Four numbers of at most 255 joined by three dots, blanks allowed around.
bool IsDottedAddress(std::string_view text);
// The address in network order.
uint32_t ResolveHostAddr(const std::string& text);
// A leading number is taken as it is (trailing letters ignored); a name
// asks the services database.
int ResolvePortNumber(const std::string& port, const std::string& proto);
int ResolveProtocolNumber(const std::string& proto);
std::string GetLocalHostName();
// The dotted form of an address in network order.
std::string DottedAddress(uint32_t address);

}  // namespace kf

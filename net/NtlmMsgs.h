#pragma once
// NTLM messages for HTTP authentication: the negotiate message, the
// server's challenge and the authenticate message with an NTLMv2 response
// (no LM response). Messages travel base64-encoded.
#include <array>
#include <cstdint>
#include <string>

namespace kf {

struct TNTLM_Msg2_Info {
    bool Valid = false;
    bool Unicode = false;
    std::wstring Domain, NetBiosDomain, Server;
    std::array<uint8_t, 8> Challenge{};
    uint32_t Flags = 0;
    std::string TargetInfo;
};

std::wstring BuildNtlmNegotiate(const std::wstring& host, const std::wstring& domain);
// Not Valid when the message is short, or any of its fields lies beyond its end.
TNTLM_Msg2_Info ParseNtlmChallenge(const std::wstring& base64Text);
std::wstring BuildNtlmAuthenticate(const std::wstring& domain, const std::wstring& host, const std::wstring& user,
                                   const TNTLM_Msg2_Info& challenge, const std::wstring& password);
// "DOMAIN\user" into its two parts; without a backslash the domain is empty.
void SplitNtlmUser(const std::wstring& text, std::wstring& domain, std::wstring& user);
// The NTLMv2 response of a challenge: the HMAC proof followed by the blob.
std::string NtlmV2Response(const std::wstring& domain, const std::wstring& user, const std::wstring& password,
                           const std::array<uint8_t, 8>& challenge, const std::string& blob);

}  // namespace kf

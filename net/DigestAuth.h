#pragma once
// HTTP Digest authentication (RFC 2617): the challenge's parameters, the
// choice of algorithm and quality of protection, and the response value.
#include <string>
#include <string_view>

namespace kf {

struct TAuthDigestResponseInfo {
    int Nc = 0;
    std::wstring Realm, Qop, Algorithm, Nonce, Opaque, Domain;
    bool Stale = false;
};

// Fills Info from a challenge's parameters (the text after "Digest ").
void ParseDigestChallenge(std::wstring_view text, TAuthDigestResponseInfo& info);
// Picks MD5 and "auth" out of offered lists; false when the challenge asks
// for something this client cannot answer.
bool SelectDigestOptions(TAuthDigestResponseInfo& info);
// The value of an "Authorization: Digest" line. The client nonce comes from
// the cryptographic generator.
std::wstring BuildDigestResponse(const std::wstring& user, const std::wstring& password, const std::wstring& method,
                                 const TAuthDigestResponseInfo& info, const std::wstring& entityHash,
                                 const std::wstring& uri);

}  // namespace kf

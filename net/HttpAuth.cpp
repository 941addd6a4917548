// Authentication of the HTTP client with servers (401) and proxies (407):
// Basic, Digest and NTLM. A state per method and direction records how far
// an exchange has got; the request writer sends the lines these states
// ask for, and the ready step advances them and starts the next round.
#include "net/HttpProt.h"

#include "engine/core/Text.h"
#include "net/MimeEncode.h"
#include "net/NetLogger.h"

namespace kf {

namespace {

const wchar_t* SchemeName(THttpAuthType method) {
    switch (method) {
        case THttpAuthType::httpAuthNtlm: return L"NTLM";
        case THttpAuthType::httpAuthDigest: return L"Digest";
        case THttpAuthType::httpAuthBasic: return L"Basic";
        case THttpAuthType::httpAuthNone: break;
    }
    return L"";
}

unsigned RefusingOption(THttpAuthType method) {
    switch (method) {
        case THttpAuthType::httpAuthNtlm: return httpoNoNTLMAuth;
        case THttpAuthType::httpAuthDigest: return httpoNoDigestAuth;
        default: return httpoNoBasicAuth;
    }
}

uint8_t& StateOf(THttpCli::TAuthStates& states, THttpAuthType method) {
    return method == THttpAuthType::httpAuthNtlm ? states.Ntlm
           : method == THttpAuthType::httpAuthDigest ? states.Digest
                                                     : states.Basic;
}

const wchar_t* AuthHeaderName(bool proxy) { return proxy ? L"Proxy-Authorization: " : L"Authorization: "; }

}  // namespace

void THttpCli::PresetAuthStates(bool newConnection) {
    for (TAuthStates& states : auth_) states.Ntlm = states.Digest = states.Basic = 0;
    bool lastWas10 = requestVer_ == L"1.0" || responseVersion_ == L"1.0" || responseVersion_.empty();
    struct Direction {
        bool active;
        THttpAuthType method;
        TAuthStates& states;
        std::wstring& connection;
    } directions[] = {
        {!Proxy.empty() && !ProxyUsername.empty() && !ProxyPassword.empty(), ProxyAuth, auth_[1],
         requestProxyConnection_},
        {!requestUser_.empty() && !requestPassword_.empty(), ServerAuth, auth_[0], requestConnection_},
    };
    for (Direction& d : directions) {
        if (!d.active) continue;
        // NTLM authenticates a connection: a kept one is already done. Basic
        // goes with every request; Digest waits for its challenge.
        if (d.method == THttpAuthType::httpAuthNtlm && newConnection) {
            d.states.Ntlm = 1;
            if (lastWas10) d.connection = L"Keep-alive";
        }
        if (d.method == THttpAuthType::httpAuthDigest) d.states.Digest = 2;
        if (d.method == THttpAuthType::httpAuthBasic) d.states.Basic = 1;
    }
}

void THttpCli::AddAuthorizationLines(std::vector<std::wstring>& lines, const std::wstring& method) {
    if (auth_[1].Ntlm == 4) auth_[1].Ntlm = 1;
    for (bool proxy : {false, true}) {
        const TAuthStates& states = auth_[proxy];
        // While the proxy negotiates NTLM the server's line waits.
        if (!proxy && auth_[1].Ntlm == 1) continue;
        if (states.Ntlm == 1 || states.Ntlm == 3)
            lines.push_back(NtlmLine(proxy));
        else if (states.Digest == 1)
            lines.push_back(DigestLine(method, proxy));
        else if (states.Basic == 1)
            lines.push_back(BasicLine(proxy));
    }
}

void THttpCli::AdvanceAuthStates() {
    int status = statusCode_;
    for (bool proxy : {false, true}) {
        TAuthStates& states = auth_[proxy];
        bool refused = proxy ? status == 407 : status == 401;
        bool passed = proxy ? status != 407 : status != 401 && status != 407;
        if (states.Ntlm == 3 && passed) states.Ntlm = 4;
        else if (states.Ntlm == 4 && refused) states.Ntlm = 0;
        for (uint8_t* state : {&states.Digest, &states.Basic}) {
            if (*state == 1 && passed) *state = 2;
            else if (*state == 2 && refused) *state = 0;
        }
    }
}

std::wstring THttpCli::LastChallenge(const wchar_t* scheme) const {
    for (auto it = authChallenges_.rbegin(); it != authChallenges_.rend(); ++it)
        if (StartsWithText(*it, scheme)) return *it;
    return {};
}

bool THttpCli::PrepareAuth(THttpAuthType method, bool& resetNeeded) {
    bool proxy = statusCode_ == 407;
    if (statusCode_ != 401 && !proxy) return false;
    if (options_ & RefusingOption(method)) return false;
    TAuthStates& states = auth_[proxy];
    for (THttpAuthType other : {THttpAuthType::httpAuthNtlm, THttpAuthType::httpAuthDigest, THttpAuthType::httpAuthBasic})
        if (other != method && StateOf(states, other) != 0) return false;
    const std::wstring& user = proxy ? ProxyUsername : requestUser_;
    const std::wstring& password = proxy ? ProxyPassword : requestPassword_;
    if (authChallenges_.empty() || user.empty() || password.empty()) return false;
    if (method == THttpAuthType::httpAuthNtlm)
        WriteLog(TLogOption::loProtSpecDump,
                 L"PrepareNTLMAuth begin, FStatusCode = " + std::to_wstring(statusCode_) + L" FProxyAuthNTLMState=" +
                     std::to_wstring(auth_[1].Ntlm) + L" FAuthNTLMState=" + std::to_wstring(auth_[0].Ntlm));
    // Among several challenges of one method the last one wins.
    for (auto it = authChallenges_.rbegin(); it != authChallenges_.rend(); ++it) {
        if (!ChallengeMatches(method, proxy, *it)) continue;
        StepAuth(method, proxy);
        uint8_t state = StateOf(states, method);
        if (state == 1 || (method == THttpAuthType::httpAuthNtlm && state == 3)) resetNeeded = true;
        return true;
    }
    return false;
}

bool THttpCli::ChallengeMatches(THttpAuthType method, bool proxy, const std::wstring& entry) {
    std::wstring scheme = SchemeName(method);
    if (!SameTextAscii(entry.substr(0, scheme.size()), scheme)) return false;
    bool allow = true;
    if (OnBeforeAuth) OnBeforeAuth(this, method, proxy, entry, allow);
    if (!allow) return false;
    if (method != THttpAuthType::httpAuthDigest) return true;
    TAuthDigestResponseInfo& info = auth_[proxy].DigestInfo;
    ParseDigestChallenge(entry.size() > 7 ? std::wstring_view(entry).substr(7, 1000) : std::wstring_view(), info);
    return SelectDigestOptions(info);
}

void THttpCli::StepAuth(THttpAuthType method, bool proxy) {
    if (method == THttpAuthType::httpAuthNtlm) return StepNtlm(proxy);
    TAuthStates& states = auth_[proxy];
    uint8_t& state = StateOf(states, method);
    std::wstring name = SchemeName(method);
    if (state == 0) {
        WriteLog(TLogOption::loProtSpecInfo, L"Starting " + std::wstring(proxy ? L"Proxy " : L"") + name +
                                                 L" authentication");
        states.Ntlm = states.Digest = states.Basic = 0;
        state = 1;
        return PostLogin();
    }
    if (state == 1) {
        // The credentials were refused: the request ends with this answer.
        authChallenges_.clear();
        state = 0;
        return PostRequestDone();
    }
    throw EHttpException(L"Unexpected " + std::wstring(proxy ? L"Proxy" : L"") + L"Auth" + name + L"State",
                         httperrAuthState);
}

void THttpCli::StepNtlm(bool proxy) {
    TAuthStates& states = auth_[proxy];
    if (states.Ntlm == 0) {
        WriteLog(TLogOption::loProtSpecInfo, proxy ? L"Starting Proxy NTLM authentication" : L"Starting NTLM authentication");
        states.Digest = states.Basic = 0;
        states.Ntlm = 1;
        // The exchange needs one connection for its three requests.
        if (requestVer_ == L"1.0" || responseVersion_ == L"1.0" || responseVersion_.empty())
            (proxy ? requestProxyConnection_ : requestConnection_) = L"Keep-alive";
        return PostLogin();
    }
    if (states.Ntlm == 1) {
        std::wstring entry = LastChallenge(L"NTLM");
        states.NtlmInfo = ParseNtlmChallenge(entry.size() > 5 ? entry.substr(5, 1000) : L"");
        if (states.NtlmInfo.Valid) {
            states.Ntlm = 3;
            return PostLogin();
        }
        WriteLog(TLogOption::loProtSpecInfo, L"Malformed NTLM challenge");
    }
    if (states.Ntlm == 1 || states.Ntlm == 3) {
        authChallenges_.clear();
        states.Ntlm = 0;
        return PostRequestDone();
    }
    throw EHttpException(proxy ? L"Unexpected ProxyAuthNTLMState" : L"Unexpected AuthNTLMState", httperrAuthState);
}

std::wstring THttpCli::NtlmLine(bool proxy) {
    const TAuthStates& states = auth_[proxy];
    if (states.Ntlm == 1) return AuthHeaderName(proxy) + std::wstring(L"NTLM ") + BuildNtlmNegotiate(L"", L"");
    std::wstring domain, user;
    SplitNtlmUser(proxy ? ProxyUsername : requestUser_, domain, user);
    if (domain.empty() && user.find(L'@') == std::wstring::npos) domain = states.NtlmInfo.NetBiosDomain;
    wchar_t host[MAX_COMPUTERNAME_LENGTH + 1] = L"";
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(host, &size)) host[0] = 0;
    return AuthHeaderName(proxy) + std::wstring(L"NTLM ") +
           BuildNtlmAuthenticate(domain, host, user, states.NtlmInfo, proxy ? ProxyPassword : requestPassword_);
}

std::wstring THttpCli::DigestLine(const std::wstring& method, bool proxy) {
    TAuthDigestResponseInfo& info = auth_[proxy].DigestInfo;
    info.Nc = proxy ? info.Nc + 1 : 1;
    std::wstring uri = ParseURL(requestTarget_).Path;
    return AuthHeaderName(proxy) + std::wstring(L"Digest ") +
           BuildDigestResponse(proxy ? ProxyUsername : requestUser_, proxy ? ProxyPassword : requestPassword_, method,
                               info, L"", uri);
}

std::wstring THttpCli::BasicLine(bool proxy) {
    std::wstring credentials = proxy ? ProxyUsername + L":" + ProxyPassword : requestUser_ + L":" + requestPassword_;
    return AuthHeaderName(proxy) + std::wstring(L"Basic ") + AnsiToWide(EncodeText(1, credentials));
}

}  // namespace kf

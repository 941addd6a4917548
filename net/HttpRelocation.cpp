// Redirects of the HTTP client: the new target computed from a "Location"
// line, then the same request again, on the same connection when the
// origin stays and the connection is kept, else after closing it.
#include "net/HttpProt.h"

#include "engine/core/Text.h"
#include "net/ByteStreams.h"
#include "net/NetLogger.h"

namespace kf {

namespace {

bool IsAbsoluteHttpUrl(const std::wstring& value) {
    return StartsWithText(value, L"http://") || StartsWithText(value, L"https://");
}

std::wstring PortSuffix(const std::wstring& port) { return port.empty() || port == L"80" ? L"" : L":" + port; }

}  // namespace

void THttpCli::LocationLine(std::wstring value) {
    if (value.starts_with(L"//")) value = scheme_ + L":" + value;
    if (requestType_ == THttpRequest::httpPUT) {
        location_ = value;
        return;
    }
    if (!FollowRelocation || value.empty()) return;
    relocationPending_ = true;
    if (Proxy.empty())
        RelocateDirect(value);
    else
        RelocateThroughProxy(value);
}

// An absolute location becomes the new origin; one without a host ends
// the relocation. The path is that of the new location.
bool THttpCli::AdoptOrigin(const std::wstring& value, std::wstring& path) {
    TUrlParts target = ParseURL(value);
    if (target.Host.empty()) {
        relocationPending_ = false;
        return false;
    }
    ForgetServerCredentials(target);
    scheme_ = LowerCase(target.Proto);
    originHost_ = target.Host;
    originPort_ = target.Port.empty() ? L"80" : target.Port;
    path = target.Path.empty() ? L"/" : target.Path;
    return true;
}

void THttpCli::RelocateDirect(const std::wstring& value) {
    if (IsAbsoluteHttpUrl(value)) {
        if (!AdoptOrigin(value, requestTarget_)) return;
        connectHost_ = originHost_;
        connectPort_ = originPort_;
    } else {
        requestTarget_ = value.starts_with(L"/") ? value : ExtractUrlDir(requestTarget_) + value;
    }
    location_ = scheme_ + L"://" + originHost_ + PortSuffix(originPort_) + requestTarget_;
}

void THttpCli::RelocateThroughProxy(const std::wstring& value) {
    // Requests to a proxy name the whole URL; the proxy stays the connect target.
    std::wstring path;
    if (IsAbsoluteHttpUrl(value)) {
        if (!AdoptOrigin(value, path)) return;
        location_ = scheme_ + L"://" + originHost_ + PortSuffix(originPort_) + path;
    } else if (value.starts_with(L"/")) {
        location_ = scheme_ + L"://" + originHost_ + PortSuffix(originPort_) + value;
    } else {
        location_ = ExtractUrlDir(requestTarget_) + value;
    }
    requestTarget_ = location_;
}

void THttpCli::ForgetServerCredentials(const TUrlParts& target) {
    if (!target.User.empty() && !target.Pass.empty()) {
        requestUser_ = target.User;
        requestPassword_ = target.Pass;
        return;
    }
    bool sameOrigin = SameTextAscii(target.Proto, scheme_) && SameTextAscii(target.Host, originHost_) &&
                      (target.Port.empty() ? L"80" : target.Port) == originPort_;
    if (sameOrigin) return;
    // Credentials, and an exchange under way, belong to the origin that asked for them.
    WipeText(requestUser_);
    WipeText(requestPassword_);
    auth_[0] = TAuthStates{};
}

bool THttpCli::LocationLimitAllows() {
    if (++locationChangeCurCount_ <= LocationChangeMaxCount) return true;
    bool allowMore = false;
    if (OnLocationChangeExceeded) OnLocationChangeExceeded(this, locationChangeCurCount_, allowMore);
    return allowMore;
}

void THttpCli::StartRelocation() {
    WriteLog(TLogOption::loProtSpecInfo, L"Starting relocation process");
    bodyCount_ = 0;
    recvBuffer_.clear();
    headerLineNo_ = 0;
    bodyCallCount_ = 0;
    bool connected = socket_->State() == TSocketState::wsConnected;
    if (!connected || connectHost_ != openHost_ || connectPort_ != openPort_ || scheme_ != openScheme_ || closeReq_) {
        socket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t error) { RelocateAfterClose(error); };
        if (connected)
            CloseWhenSent();
        else
            RelocateAfterClose(0);
        return;
    }
    if (!LocationLimitAllows()) return PostReady();
    if (OnLocationChange) OnLocationChange(this);
    std::wstring location = location_;
    ClearResponse();
    location_ = location;
    documentName_ = requestTarget_;
    ExtractDocumentName();
    if (requestType_ == THttpRequest::httpPOST) requestType_ = THttpRequest::httpGET;
    RewindStreams();
    PostLogin();
}

void THttpCli::RelocateAfterClose(uint16_t) {
    socket_->OnSessionClosed = [this](TCustomWSocket*, uint16_t error) { SessionClosed(error); };
    sessionUp_ = false;
    relocationPending_ = false;
    receivedHeader_.clear();
    headerLineNo_ = bodyCallCount_ = 0;
    reader_ = TReader::None;
    contentLength_ = -1;
    contentType_.clear();
    transferEncoding_.clear();
    chunked_ = false;
    responseVersion_.clear();
    contentEncoding_.clear();
    contentRange_.clear();
    if (loginQueued_) return;
    documentName_ = ParseURL(location_).Path;
    ExtractDocumentName();
    if (requestType_ == THttpRequest::httpPOST) requestType_ = THttpRequest::httpGET;
    // The new connection needs a handshake of its own with the proxy.
    if (auth_[1].Ntlm != 0) auth_[1].Ntlm = 1;
    if (!LocationLimitAllows()) return PostReady();
    if (OnLocationChange) OnLocationChange(this);
    RewindStreams();
    PostLogin();
}

}  // namespace kf

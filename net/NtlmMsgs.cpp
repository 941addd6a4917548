#include "net/NtlmMsgs.h"

#include "engine/core/Base64.h"
#include "engine/core/Text.h"
#include "engine/core/TextDigest.h"
#include "engine/platform/SystemError.h"

#include <windows.h>
#include <ntsecapi.h>

#include <algorithm>

namespace kf {

namespace {

constexpr char kSignature[] = "NTLMSSP";

void Put16(std::string& message, size_t offset, uint16_t value) {
    message[offset] = static_cast<char>(value);
    message[offset + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& message, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) message[offset + i] = static_cast<char>(value >> (8 * i));
}

uint16_t Get16(const std::string& message, size_t offset) {
    return static_cast<uint16_t>(static_cast<uint8_t>(message[offset]) | static_cast<uint8_t>(message[offset + 1]) << 8);
}

uint32_t Get32(const std::string& message, size_t offset) {
    return Get16(message, offset) | static_cast<uint32_t>(Get16(message, offset + 2)) << 16;
}

std::string Header(uint32_t type, size_t size) {
    std::string message(size, '\0');
    message.replace(0, 8, kSignature, 8);
    Put32(message, 8, type);
    return message;
}

// A security buffer at Field describing Data, appended to the message.
void AddField(std::string& message, size_t field, const std::string& data) {
    Put16(message, field, static_cast<uint16_t>(data.size()));
    Put16(message, field + 2, static_cast<uint16_t>(data.size()));
    Put32(message, field + 4, static_cast<uint32_t>(message.size()));
    message += data;
}

std::string Utf16(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::wstring FromUtf16(const std::string& bytes) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

std::string RandomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (!RtlGenRandom(bytes.data(), static_cast<ULONG>(count))) RaiseLastOSError();
    return bytes;
}

// The field at Offset as (start, length), or false when it lies beyond the message.
bool FieldBounds(const std::string& message, size_t offset, size_t& start, size_t& length) {
    length = Get16(message, offset);
    start = Get32(message, offset + 4);
    return start <= message.size() && length <= message.size() - start;
}

// Names out of the target information: a list of (id, length, value) ending at id 0.
bool ReadTargetInfo(TNTLM_Msg2_Info& info) {
    const std::string& list = info.TargetInfo;
    size_t at = 0;
    while (at + 4 <= list.size()) {
        uint16_t id = Get16(list, at), length = Get16(list, at + 2);
        if (id == 0) return true;
        if (length > list.size() - at - 4 || (info.Unicode && length % 2)) return false;
        std::string value = list.substr(at + 4, length);
        std::wstring text = info.Unicode ? FromUtf16(value) : AnsiToWide(value);
        if (id == 1) info.Server = text;
        if (id == 2) info.NetBiosDomain = text;
        at += 4 + length;
    }
    return false;
}

}  // namespace

std::wstring BuildNtlmNegotiate(const std::wstring& host, const std::wstring& domain) {
    std::string workstation = WideToAnsi(UpperCase(host)), domainName = WideToAnsi(UpperCase(domain));
    uint32_t flags = 0x00008207;
    if (!workstation.empty()) flags |= 0x2000;
    if (!domainName.empty()) flags |= 0x1000;
    std::string message = Header(1, 32);
    Put32(message, 12, flags);
    AddField(message, 24, workstation);
    AddField(message, 16, domainName);
    return AnsiToWide(Base64Encode(message));
}

TNTLM_Msg2_Info ParseNtlmChallenge(const std::wstring& base64Text) {
    TNTLM_Msg2_Info info;
    std::string message = Base64DecodeBytes(WideToAscii(base64Text));
    if (message.size() < 48) return info;
    info.Flags = Get32(message, 20);
    info.Unicode = (info.Flags & 1) != 0;
    std::copy_n(message.begin() + 24, 8, info.Challenge.begin());
    size_t nameStart, nameLength, targetStart, targetLength;
    if (!FieldBounds(message, 12, nameStart, nameLength) || !FieldBounds(message, 40, targetStart, targetLength))
        return info;
    if (info.Unicode && nameLength % 2) return info;
    std::string name = message.substr(nameStart, nameLength);
    info.Domain = info.Unicode ? FromUtf16(name) : AnsiToWide(name);
    info.TargetInfo = message.substr(targetStart, targetLength);
    info.Valid = targetLength == 0 || ReadTargetInfo(info);
    return info;
}

std::string NtlmV2Response(const std::wstring& domain, const std::wstring& user, const std::wstring& password,
                           const std::array<uint8_t, 8>& challenge, const std::string& blob) {
    auto ntHash = Md4Digest(Utf16(password));
    auto v2Hash = HmacMd5(std::string(ntHash.begin(), ntHash.end()), Utf16(UpperCase(user) + domain));
    auto proof = HmacMd5(std::string(v2Hash.begin(), v2Hash.end()),
                         std::string(challenge.begin(), challenge.end()) + blob);
    return std::string(proof.begin(), proof.end()) + blob;
}

std::wstring BuildNtlmAuthenticate(const std::wstring& domain, const std::wstring& host, const std::wstring& user,
                                   const TNTLM_Msg2_Info& challenge, const std::wstring& password) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    std::string blob("\x01\x01\0\0\0\0\0\0", 8);
    for (int i = 0; i < 4; ++i) blob += static_cast<char>(now.dwLowDateTime >> (8 * i));
    for (int i = 0; i < 4; ++i) blob += static_cast<char>(now.dwHighDateTime >> (8 * i));
    blob += RandomBytes(8);
    blob += std::string(4, '\0') + challenge.TargetInfo + std::string(4, '\0');
    auto encode = [&](const std::wstring& text) { return challenge.Unicode ? Utf16(text) : WideToAnsi(text); };
    std::string message = Header(3, 64);
    AddField(message, 28, encode(domain));
    AddField(message, 36, encode(user));
    AddField(message, 44, encode(host));
    AddField(message, 12, std::string());
    AddField(message, 20, NtlmV2Response(domain, user, password, challenge.Challenge, blob));
    AddField(message, 52, std::string());
    Put32(message, 60, challenge.Unicode ? 0x8205 : 0x8206);
    return AnsiToWide(Base64Encode(message));
}

void SplitNtlmUser(const std::wstring& text, std::wstring& domain, std::wstring& user) {
    size_t slash = text.find(L'\\');
    domain = slash == std::wstring::npos ? L"" : text.substr(0, slash);
    user = slash == std::wstring::npos ? text : text.substr(slash + 1);
}

}  // namespace kf

#include "workers/DownloadAnswer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/Text.h"
#include "net/HttpSyntax.h"
#include "workers/UrlMoniker.h"

namespace kf {

namespace {

// The values of every field Name of the answer, in order.
std::vector<std::wstring> FieldValues(const THttpCli& http, const wchar_t* name) {
    std::vector<std::wstring> values;
    for (const std::wstring& line : http.ReceivedHeader()) {
        const size_t colon = line.find(L':');
        if (colon != std::wstring::npos && SameTextAscii(Trim(line.substr(0, colon)), name))
            values.push_back(Trim(line.substr(colon + 1)));
    }
    return values;
}

// A strong entity tag: a quoted string of visible characters.
bool IsStrongTag(std::wstring_view tag) {
    if (tag.size() < 2 || tag.front() != L'"' || tag.back() != L'"') return false;
    return std::all_of(tag.begin() + 1, tag.end() - 1, [](wchar_t c) {
        return c == 0x21 || (c >= 0x23 && c <= 0x7E) || (c >= 0x80 && c <= 0xFF);
    });
}

// The date of the document's last change when it tells its versions
// apart; empty otherwise.
std::wstring StrongDate(const THttpCli& http) {
    const std::optional<std::wstring> changed = SingleField(http, L"Last-Modified"), sent = SingleField(http, L"Date");
    int64_t changedAt = 0, sentAt = 0;
    const bool strong = changed && sent && ParseHttpDate(*changed, changedAt) && ParseHttpDate(*sent, sentAt) &&
                        sentAt - changedAt >= 1;
    return strong ? *changed : std::wstring();
}

}  // namespace

std::optional<std::wstring> SingleField(const THttpCli& http, const wchar_t* name) {
    std::vector<std::wstring> values = FieldValues(http, name);
    if (values.size() > 1) return std::nullopt;
    return values.empty() ? std::wstring() : std::move(values.front());
}

bool Coded(const THttpCli& http) {
    const std::vector<std::wstring> codings = FieldValues(http, L"Content-Encoding");
    return std::any_of(codings.begin(), codings.end(),
                       [](const std::wstring& coding) { return !SameTextAscii(coding, L"identity"); });
}

std::wstring Validator(const THttpCli& http) {
    const std::optional<std::wstring> tag = SingleField(http, L"ETag");
    if (!tag) return {};
    if (!tag->empty()) return IsStrongTag(*tag) ? *tag : std::wstring();
    return StrongDate(http);
}

bool OfTheVersion(const THttpCli& http, const std::wstring& validator) {
    const std::optional<std::wstring> tag = SingleField(http, L"ETag");
    if (!tag) return false;
    if (IsStrongTag(validator)) return *tag == validator;
    return tag->empty() && SingleField(http, L"Last-Modified") == validator;
}

std::wstring AnswerAddress(const THttpCli& http) { return StripUrlCredentials(http.Location()).Address; }

int64_t AnsweredTotal(const THttpCli& http) {
    if (http.StatusCode() == 200) return http.ContentLength();
    const std::optional<std::wstring> value = SingleField(http, L"Content-Range");
    TContentRange range;
    return http.StatusCode() == 206 && value && ParseContentRange(*value, range) ? range.Total : -1;
}

std::wstring BodyDoubt(bool lengthNamed, bool lastChunkRead) {
    if (lengthNamed || lastChunkRead) return {};
    return L"the answer named no length, and nothing showed that its body arrived whole";
}

}  // namespace kf

#include "services/RegularExpression.h"

#include "engine/core/Text.h"

#include <pcre2.h>

#include <memory>

namespace kf {

namespace {

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR), "PCRE2 is built for 16-bit code units");

// Enough for every sane pattern; a pathological one stops long before it
// holds the setup for more than a moment.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
constexpr uint32_t kHeapLimitKiB = 16 * 1024;
constexpr size_t kMaxPattern = 64 * 1024;

struct TPcreFree {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
template <class T> using TPcrePtr = std::unique_ptr<T, TPcreFree>;

const PCRE2_UCHAR* Units(std::wstring_view text) { return reinterpret_cast<const PCRE2_UCHAR*>(text.data()); }

std::wstring ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    int length = pcre2_get_error_message(code, buffer, std::size(buffer));
    if (length < 0) return L"regular expression error " + IntToText(code);
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer), static_cast<size_t>(length));
}

TPcrePtr<pcre2_code> Compile(std::wstring_view pattern, bool ignoreCase, std::wstring& error) {
    TPcrePtr<pcre2_compile_context> context(pcre2_compile_context_create(nullptr));
    if (!context) return error = L"out of memory", nullptr;
    pcre2_set_max_pattern_length(context.get(), kMaxPattern);
    // Invalid UTF-16 in a text (a lone surrogate) does not match rather
    // than failing; \C could split a surrogate pair and is refused.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (ignoreCase) options |= PCRE2_CASELESS;
    int code = 0;
    PCRE2_SIZE offset = 0;
    TPcrePtr<pcre2_code> compiled(
        pcre2_compile(Units(pattern), pattern.size(), options, &code, &offset, context.get()));
    if (!compiled) error = L"pattern error at offset " + IntToText(static_cast<long long>(offset)) + L": " +
                           ErrorMessage(code);
    return compiled;
}

}  // namespace

TRegexMatch MatchRegularExpression(std::wstring_view text, std::wstring_view pattern, bool ignoreCase) {
    TRegexMatch result;
    if (text.size() > kMaxRegexText) {
        result.Error = L"the text is longer than " + IntToText(kMaxRegexText) + L" characters";
        return result;
    }
    TPcrePtr<pcre2_code> compiled = Compile(pattern, ignoreCase, result.Error);
    if (!compiled) return result;
    TPcrePtr<pcre2_match_data> data(pcre2_match_data_create_from_pattern(compiled.get(), nullptr));
    TPcrePtr<pcre2_match_context> context(pcre2_match_context_create(nullptr));
    if (!data || !context) {
        result.Error = L"out of memory";
        return result;
    }
    pcre2_set_match_limit(context.get(), kMatchLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
    int code = pcre2_match(compiled.get(), Units(text), text.size(), 0, 0, data.get(), context.get());
    if (code >= 0) result.Matched = true;
    else if (code != PCRE2_ERROR_NOMATCH) result.Error = ErrorMessage(code);
    return result;
}

}  // namespace kf

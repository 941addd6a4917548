#include "workers/MsiSecrets.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"

#include <algorithm>

namespace kf {

TMsiSecrets::TMsiSecrets(const std::vector<std::wstring>& variablePairs, std::wstring_view hidden) {
    for (const std::wstring& name : FromDelimitedText(hidden, L';'))
        if (!name.empty()) hidden_.push_back(name);
    for (size_t i = 0; i + 1 < variablePairs.size(); i += 2)
        if (IsSecretName(variablePairs[i]) && !variablePairs[i + 1].empty()) values_.push_back(variablePairs[i + 1]);
}

bool TMsiSecrets::IsSecretName(std::wstring_view name) const {
    if (FindText(name, L"PASSWORD") != std::wstring::npos) return true;
    return std::any_of(hidden_.begin(), hidden_.end(), [&](const std::wstring& h) { return SameText(h, name); });
}

bool TMsiSecrets::IsSecret(std::wstring_view name, std::wstring_view value) const {
    if (IsSecretName(name)) return true;
    return std::any_of(values_.begin(), values_.end(),
                       [&](const std::wstring& secret) { return value.find(secret) != std::wstring_view::npos; });
}

std::wstring TMsiSecrets::MaskedCommaText(const std::vector<std::wstring>& pairs) const {
    std::vector<std::wstring> masked = pairs;
    for (size_t i = 0; i + 1 < masked.size(); i += 2)
        if (IsSecret(masked[i], masked[i + 1])) masked[i + 1] = kMaskedValue;
    return ToCommaText(masked);
}

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The end of the argument that starts at Start: the first blank outside
// double quotes.
size_t ArgumentEnd(std::wstring_view line, size_t start) {
    bool quoted = false;
    size_t at = start;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at)
        if (line[at] == L'"') quoted = !quoted;
    return at;
}

std::wstring WithoutQuotes(std::wstring_view argument) {
    std::wstring text;
    for (wchar_t c : argument)
        if (c != L'"') text += c;
    return text;
}

}  // namespace

// An override argument is secret by its name or value under either of the
// two readings the command line gives it (NAME=VALUE, NAME:VALUE).
bool TMsiSecrets::IsSecretArgument(std::wstring_view text) const {
    if (text.empty() || text[0] == L'/' || text[0] == L'-') return false;
    for (wchar_t separator : {L'=', L':'}) {
        const size_t at = text.find(separator);
        if (at != std::wstring_view::npos && IsSecret(text.substr(0, at), text.substr(at + 1))) return true;
    }
    return false;
}

std::wstring TMsiSecrets::MaskedArguments(std::wstring_view commandLine) const {
    std::wstring masked;
    size_t at = 0;
    while (at < commandLine.size()) {
        if (IsBlank(commandLine[at])) {
            masked += commandLine[at++];
            continue;
        }
        const size_t end = ArgumentEnd(commandLine, at);
        const std::wstring_view raw = commandLine.substr(at, end - at);
        const std::wstring text = WithoutQuotes(raw);
        if (IsSecretArgument(text))
            masked += text.substr(0, text.find_first_of(L"=:") + 1) + std::wstring(kMaskedValue);
        else
            masked += raw;
        at = end;
    }
    return masked;
}

std::vector<std::wstring> TMsiSecrets::SecretNames(const std::vector<std::wstring>& names,
                                                   const std::vector<std::wstring>& values) const {
    std::vector<std::wstring> secret;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (IsSecret(names[i], values[i])) secret.push_back(names[i]);
    return secret;
}

}  // namespace kf

#include "workers/MsiSecrets.h"

#include "engine/core/CommandLine.h"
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
    for (std::wstring_view word : {L"PASSWORD", L"PASSWD", L"PWD"})
        if (FindText(name, word) != std::wstring::npos) return true;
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

// The value of an argument starts after the first "=" or ":" whose name (all
// before it, switch characters included: "/PASSWORD=", "/p:PASSWORD=") or
// value is secret; npos when there is none.
size_t TMsiSecrets::SecretValueStart(std::wstring_view argument) const {
    for (size_t at = argument.find_first_of(L"=:"); at != std::wstring_view::npos;
         at = argument.find_first_of(L"=:", at + 1)) {
        if (IsSecret(argument.substr(0, at), argument.substr(at + 1))) return at + 1;
    }
    return std::wstring_view::npos;
}

std::wstring TMsiSecrets::MaskedArguments(std::wstring_view commandLine) const {
    return ReplaceArguments(commandLine, [this](std::wstring_view raw, const std::wstring& argument) {
        const size_t value = SecretValueStart(argument);
        return value == std::wstring::npos ? std::wstring(raw) : argument.substr(0, value) + std::wstring(kMaskedValue);
    });
}

std::vector<std::wstring> TMsiSecrets::SecretNames(const std::vector<std::wstring>& names,
                                                   const std::vector<std::wstring>& values) const {
    std::vector<std::wstring> secret;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (IsSecret(names[i], values[i])) secret.push_back(names[i]);
    return secret;
}

}  // namespace kf

#include "workers/MsiSecrets.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"

#include <algorithm>

namespace kf {

namespace {

constexpr std::wstring_view kCommandLine = L"CMDLINE";

}  // namespace

TMsiSecrets::TMsiSecrets(const std::vector<std::wstring>& variablePairs, std::wstring_view hidden) {
    for (const std::wstring& name : FromDelimitedText(hidden, L';'))
        if (!name.empty()) hidden_.push_back(name);
    // A value copied from a secret one, or holding it, is found through the
    // process's one list of secret values, which the trace masks too.
    for (size_t i = 0; i + 1 < variablePairs.size(); i += 2)
        if (IsNamedSecret(variablePairs[i])) SecretValues().AddNamedValue(variablePairs[i + 1]);
    for (size_t i = 0; i + 1 < variablePairs.size(); i += 2) {
        if (!SameText(variablePairs[i], kCommandLine)) continue;
        for (const auto& [name, value] : ValueArguments(variablePairs[i + 1])) {
            commandLineNames_.push_back(name);
            SecretValues().AddCommandLineValue(value);
        }
    }
}

bool TMsiSecrets::IsNamedSecret(std::wstring_view name) const {
    for (std::wstring_view word : {L"PASSWORD", L"PASSWD", L"PWD"})
        if (FindText(name, word) != std::wstring::npos) return true;
    return std::any_of(hidden_.begin(), hidden_.end(), [&](const std::wstring& h) { return SameText(h, name); });
}

bool TMsiSecrets::IsSecretName(std::wstring_view name) const {
    return IsNamedSecret(name) || std::any_of(commandLineNames_.begin(), commandLineNames_.end(),
                                              [&](const std::wstring& set) { return SameText(set, name); });
}

bool TMsiSecrets::IsSecret(std::wstring_view name, std::wstring_view value) const {
    return IsSecretName(name) || SecretValues().Holds(value);
}

std::wstring TMsiSecrets::MaskedCommaText(const std::vector<std::wstring>& pairs) const {
    std::vector<std::wstring> masked = pairs;
    for (size_t i = 0; i + 1 < masked.size(); i += 2) {
        if (SameText(masked[i], kCommandLine)) masked[i + 1] = MaskedCommandLine(masked[i + 1]);
        if (IsSecret(masked[i], masked[i + 1])) masked[i + 1] = kMaskedValue;
    }
    return ToCommaText(masked);
}

std::vector<std::wstring> TMsiSecrets::SecretNames(const std::vector<std::wstring>& names,
                                                   const std::vector<std::wstring>& values) const {
    std::vector<std::wstring> secret;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (IsSecret(names[i], values[i])) secret.push_back(names[i]);
    return secret;
}

}  // namespace kf

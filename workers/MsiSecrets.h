#pragma once
// What must not reach the trace, Windows Installer's log or anything else
// another user may read: the values of variables whose names mark them as
// secret (a name holding "PASSWORD", "PASSWD" or "PWD", or one the package
// lists in its "MsiHiddenProperties"), and any recorded value that holds
// such a value.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

inline constexpr std::wstring_view kMaskedValue = L"********";

class TMsiSecrets {
public:
    // VariablePairs: name, value, ...; Hidden: the package's
    // "MsiHiddenProperties" (names separated by ";").
    TMsiSecrets(const std::vector<std::wstring>& variablePairs, std::wstring_view hidden);

    bool IsSecretName(std::wstring_view name) const;
    bool IsSecret(std::wstring_view name, std::wstring_view value) const;
    // The pairs as comma text, each secret value masked.
    std::wstring MaskedCommaText(const std::vector<std::wstring>& pairs) const;
    // The names among Pairs whose values are secret.
    std::vector<std::wstring> SecretNames(const std::vector<std::wstring>& names,
                                          const std::vector<std::wstring>& values) const;

private:
    std::vector<std::wstring> hidden_;
    std::vector<std::wstring> values_;
};

}  // namespace kf

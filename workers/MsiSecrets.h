#pragma once
// What must not reach the trace, Windows Installer's log or anything else
// another user may read: the values of variables whose names mark them as
// secret (a name holding "PASSWORD", "PASSWD" or "PWD", one the package
// lists in its "MsiHiddenProperties", or one the command line set, since a
// name does not tell whether a value given there is a secret), and any
// recorded value that holds a secret value (SecretValues.h decides that
// for the trace too). The command line itself
// ("CMDLINE") is written as every place writes it: its values masked.
#include "engine/core/CommandLine.h"

#include <string>
#include <string_view>
#include <vector>

namespace kf {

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
    // By its name's words or the package's list.
    bool IsNamedSecret(std::wstring_view name) const;

    std::vector<std::wstring> hidden_;
    std::vector<std::wstring> commandLineNames_;
};

}  // namespace kf

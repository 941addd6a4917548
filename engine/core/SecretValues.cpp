#include "engine/core/SecretValues.h"

#include "engine/core/CommandLine.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <ranges>

namespace kf {

namespace {

// Shorter command-line values ("de", "1") would be found in every other
// text and mask the whole trace; they tell little of a secret anyway.
constexpr size_t kShortestLookedFor = 4;

bool IsPasswordKey(std::wstring_view key) {
    const std::wstring name = Trim(std::wstring(key));
    return SameText(name, L"PWD") || SameText(name, L"Password");
}

// The password one attribute line holds. The command hands the attributes
// over one a line, so a line's own password runs to the line end, ";" and
// all; a line written as a connection string ("Server=db;PWD=x") holds
// one between semicolons.
std::wstring_view LinePassword(std::wstring_view line) {
    for (size_t start = 0; start < line.size();) {
        const size_t end = std::min(line.find(L';', start), line.size());
        const size_t equals = line.find(L'=', start);
        if (equals < end && IsPasswordKey(line.substr(start, equals - start)))
            return line.substr(equals + 1, (start == 0 ? line.size() : end) - equals - 1);
        start = end + 1;
    }
    return {};
}

}  // namespace

void TSecretValues::AddCommandLineValue(std::wstring_view value) {
    if (value.find(L"://") != std::wstring_view::npos) return AddAddressCredentials(value);
    if (value.size() < kShortestLookedFor || SameText(value, L"TRUE") || SameText(value, L"FALSE") ||
        IsFullPath(value))  // where the setup works, which the trace tells line by line
        return;
    const std::lock_guard<std::mutex> hold(lock_);
    Add(value, {}, true);
}

void TSecretValues::AddAddressCredentials(std::wstring_view address) {
    const size_t scheme = address.find(L"://");
    if (scheme == std::wstring_view::npos) return;
    const std::wstring_view rest = address.substr(scheme + 3);
    const std::wstring_view authority = rest.substr(0, rest.find_first_of(L"/?#"));
    const size_t at = authority.rfind(L'@');
    if (at == std::wstring_view::npos) return;
    // The password alone too, wherever it is copied to without its user.
    const std::wstring_view credentials = authority.substr(0, at);
    AddNamedValue(credentials);
    if (const size_t colon = credentials.find(L':'); colon != std::wstring_view::npos)
        AddNamedValue(credentials.substr(colon + 1));
}

void TSecretValues::AddConnectionPasswords(std::wstring_view attributes) {
    for (size_t start = 0; start < attributes.size();) {
        const size_t end = std::min(attributes.find_first_of(L"\r\n", start), attributes.size());
        AddNamedValue(LinePassword(attributes.substr(start, end - start)));
        start = end + 1;
    }
}

void TSecretValues::AddNamedValue(std::wstring_view value) {
    const std::lock_guard<std::mutex> hold(lock_);
    Add(value, {});
}

void TSecretValues::SetFieldValue(std::wstring_view field, std::wstring_view value) {
    const std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(values_, [&](const TSecret& known) { return !known.Field.empty() && SameText(known.Field, field); });
    Add(value, field);
}

void TSecretValues::AddPiecesOf(std::wstring_view source, std::wstring_view derived) {
    const std::lock_guard<std::mutex> hold(lock_);
    std::vector<TSecret> pieces;
    for (const TSecret& known : values_) {
        const std::wstring_view value = known.Value;
        if (FindText(source, value) == std::wstring::npos || FindText(derived, value) != std::wstring::npos) continue;
        // The longest stretch from each place on that Derived holds.
        for (size_t at = 0; at + kShortestLookedFor <= value.size();) {
            size_t length = 0;
            while (at + length < value.size() && FindText(derived, value.substr(at, length + 1)) != std::wstring::npos)
                ++length;
            if (length >= kShortestLookedFor)
                pieces.push_back({std::wstring(value.substr(at, length)), {}, known.CommandLine});
            at += std::max<size_t>(length, 1);
        }
    }
    for (const TSecret& piece : pieces) Add(piece.Value, {}, piece.CommandLine);
}

void TSecretValues::Add(std::wstring_view value, std::wstring_view field, bool commandLine) {
    if (value.empty()) return;
    const auto known = std::find_if(values_.begin(), values_.end(),
                                    [&](const TSecret& secret) { return SameText(secret.Value, value); });
    if (known != values_.end()) {
        // A command-line value a command then took as its password is one.
        known->CommandLine = known->CommandLine && commandLine;
        return;
    }
    // Longest first: a value inside another is masked with it, not before it.
    const auto at = std::find_if(values_.begin(), values_.end(),
                                 [&](const TSecret& known) { return known.Value.size() < value.size(); });
    values_.insert(at, TSecret{std::wstring(value), std::wstring(field), commandLine});
}

void TSecretValues::Clear() {
    const std::lock_guard<std::mutex> hold(lock_);
    values_.clear();
}

bool TSecretValues::Holds(std::wstring_view text) const {
    const std::lock_guard<std::mutex> hold(lock_);
    return std::any_of(values_.begin(), values_.end(),
                       [&](const TSecret& known) { return FindText(text, known.Value) != std::wstring::npos; });
}

std::wstring TSecretValues::Masked(std::wstring_view text) const { return MaskedWhere(text, {}, true); }

std::wstring TSecretValues::Masked(std::wstring_view text, const std::vector<bool>& own) const {
    return MaskedWhere(text, own, true);
}

std::wstring TSecretValues::MaskedAtRest(std::wstring_view text) const { return MaskedWhere(text, {}, false); }

// Longest value first, each found where no longer one was: a value inside
// another is masked with it, and each value found shows as one mask.
std::wstring TSecretValues::MaskedWhere(std::wstring_view text, const std::vector<bool>& own,
                                        bool commandLineValues) const {
    const std::lock_guard<std::mutex> hold(lock_);
    const std::wstring searched = UpperCase(text);
    std::vector<bool> hidden(searched.size()), maskStarts(searched.size());
    const auto isOwn = [&](size_t at) { return at < own.size() && own[at]; };
    const auto isHidden = [&](size_t at) { return bool(hidden[at]); };
    for (const TSecret& known : values_) {
        if (!commandLineValues && known.CommandLine) continue;
        const std::wstring wanted = UpperCase(known.Value);
        for (size_t hit = searched.find(wanted); hit != std::wstring::npos; hit = searched.find(wanted, hit + 1)) {
            const auto stretch = std::views::iota(hit, hit + wanted.size());
            if (std::ranges::all_of(stretch, isOwn) || std::ranges::any_of(stretch, isHidden)) continue;
            for (size_t at : stretch) hidden[at] = true;
            maskStarts[hit] = true;
            hit += wanted.size() - 1;
        }
    }
    std::wstring masked;
    for (size_t at = 0; at < text.size(); ++at) {
        if (at >= hidden.size() || !hidden[at]) masked.push_back(text[at]);
        else if (maskStarts[at]) masked.append(kMaskedValue);
    }
    return masked;
}

TSecretValues& SecretValues() {
    static TSecretValues values;
    return values;
}

}  // namespace kf

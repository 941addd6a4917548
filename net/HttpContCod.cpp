#include "net/HttpContCod.h"

#include "engine/core/Text.h"
#include "net/ByteStreams.h"

#include <cstdio>

namespace kf {

namespace {

template <class Coding>
TContCodingEntry Entry(const wchar_t* name) {
    return {name, 0.0f, [](TCodingOutput output) { return std::make_unique<Coding>(std::move(output)); }};
}

class THttpCCodIdentity : public THttpContentCoding {
    using THttpContentCoding::THttpContentCoding;
};
class THttpCCodStar : public THttpContentCoding {
    using THttpContentCoding::THttpContentCoding;
};

// "0.###" with "." whatever the locale says.
std::wstring QualityText(float quality) {
    wchar_t text[32];
    swprintf(text, 32, L"%.3f", static_cast<double>(quality));
    std::wstring value = text;
    while (value.back() == L'0') value.pop_back();
    if (value.back() == L'.') value.pop_back();
    return value;
}

// The parts of a comma-separated list, blanks and quotes around each removed.
std::vector<std::wstring> SplitCommaText(std::wstring_view value) {
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(L',', start);
        std::wstring name = Trim(value.substr(start, comma - start));
        if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') name = name.substr(1, name.size() - 2);
        if (!name.empty()) names.push_back(name);
        if (comma == std::wstring_view::npos) break;
        start = comma + 1;
    }
    return names;
}

}  // namespace

std::vector<TContCodingEntry>& ContCodings() {
    static std::vector<TContCodingEntry> codings{Entry<THttpCCodIdentity>(L"identity"), Entry<THttpCCodStar>(L"*")};
    return codings;
}

const TContCodingEntry* FindContCoding(std::wstring_view name) {
    const auto& codings = ContCodings();
    for (auto it = codings.rbegin(); it != codings.rend(); ++it)
        if (SameTextAscii(it->Name, name)) return &*it;
    return nullptr;
}

THttpContCodHandler::THttpContCodHandler(std::function<TStream*()> stream, TCodingOutput output)
    : stream_(std::move(stream)), output_(std::move(output)) {
    for (const TContCodingEntry& entry : ContCodings()) items_.push_back({&entry, true, entry.Quality});
    ResetChain();
}

THttpContCodHandler::~THttpContCodHandler() = default;

void THttpContCodHandler::SetUseQuality(bool value) {
    if (value != useQuality_) recalc_ = true;
    useQuality_ = value;
}

THttpContCodHandler::TItem* THttpContCodHandler::FindItem(std::wstring_view name) {
    for (TItem& item : items_)
        if (SameTextAscii(item.Entry->Name, name)) return &item;
    return nullptr;
}

const THttpContCodHandler::TItem* THttpContCodHandler::FindItem(std::wstring_view name) const {
    return const_cast<THttpContCodHandler*>(this)->FindItem(name);
}

bool THttpContCodHandler::CodingEnabled(std::wstring_view name) const {
    const TItem* item = FindItem(name);
    return item && item->Enabled;
}

void THttpContCodHandler::SetCodingEnabled(std::wstring_view name, bool value) {
    if (TItem* item = FindItem(name)) {
        item->Enabled = value;
        recalc_ = true;
    }
}

float THttpContCodHandler::CodingQuality(std::wstring_view name) const {
    const TItem* item = FindItem(name);
    return item ? item->Quality : 0.0f;
}

void THttpContCodHandler::SetCodingQuality(std::wstring_view name, float value) {
    if (TItem* item = FindItem(name)) {
        item->Quality = value;
        recalc_ = true;
    }
}

std::wstring THttpContCodHandler::HeaderText() {
    if (!Enabled) return {};
    if (!recalc_) return header_;
    size_t enabled = 0;
    for (const TItem& item : items_) enabled += item.Enabled;
    bool withQuality = useQuality_ && enabled != 1;
    header_.clear();
    for (const TItem& item : items_) {
        if (!item.Enabled || (!withQuality && item.Quality <= 0)) continue;
        if (!header_.empty()) header_ += L", ";
        header_ += item.Entry->Name;
        if (withQuality) header_ += L";q=" + QualityText(item.Quality);
    }
    recalc_ = false;
    return header_;
}

void THttpContCodHandler::ResetChain() {
    chain_.clear();
    input_ = [this](const char* data, size_t count) { WriteFinal(data, count); };
}

bool THttpContCodHandler::Prepare(std::wstring_view contentEncoding) {
    ResetChain();
    if (!Enabled || contentEncoding.empty()) return false;
    for (const std::wstring& name : SplitCommaText(contentEncoding)) {
        const TContCodingEntry* entry = FindContCoding(name);
        if (!entry) {
            ResetChain();
            return false;
        }
        chain_.push_back(entry->Create(input_));
        THttpContentCoding* decoder = chain_.back().get();
        input_ = [decoder](const char* data, size_t count) { decoder->WriteBuffer(data, count); };
    }
    return true;
}

void THttpContCodHandler::WriteFinal(const char* data, size_t count) {
    if (TStream* stream = stream_()) stream->Write(data, count);
    output_(data, count);
}

void THttpContCodHandler::Complete() {
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) (*it)->Complete();
}

}  // namespace kf

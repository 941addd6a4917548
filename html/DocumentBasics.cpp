#include "html/DocumentBasics.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Text.h"

namespace kf {

TWidthSpec ConvertWidthSpec(int value, std::wstring_view text) {
    if (text.find(L'%') != std::wstring_view::npos) return {std::min(value, 100) * 10, TWidthType::wtPercent};
    if (text.find(L'*') != std::wstring_view::npos) return {value, TWidthType::wtRelative};
    return {value, TWidthType::wtAbsolute};
}

void TAttributeList::Clear() {
    items_.clear();
    cachedId_.clear();
}

const TAttribute* TAttributeList::Find(Symbol symbol) const {
    auto it = std::ranges::find(items_, symbol, &TAttribute::Sym);
    return it == items_.end() ? nullptr : &*it;
}

std::wstring TAttributeList::ClassNames() const {
    const TAttribute* attribute = Find(Symbol::ClassSy);
    if (!attribute) return {};
    std::wistringstream words(LowerCase(Trim(attribute->Text)));
    std::vector<std::wstring> names;
    for (std::wstring word; std::getline(words, word, L' ');)
        if (!word.empty()) names.push_back(word);
    std::ranges::sort(names);
    std::wstring joined;
    for (const std::wstring& name : names) joined += (joined.empty() ? L"" : L".") + name;
    return joined;
}

std::wstring TAttributeList::IdName() const {
    if (cachedId_.empty()) {
        if (const TAttribute* attribute = Find(Symbol::IdSy)) cachedId_ = LowerCase(attribute->Text);
    }
    return cachedId_;
}

std::wstring TAttributeList::TitleText() const {
    const TAttribute* attribute = Find(Symbol::TitleSy);
    return attribute ? attribute->Text : std::wstring();
}

std::wstring TAttributeList::StyleText() const {
    const TAttribute* attribute = Find(Symbol::StyleSy);
    return attribute ? attribute->Text : std::wstring();
}

std::vector<std::wstring> TAttributeList::NameValueList() const {
    std::vector<std::wstring> lines;
    for (const TAttribute& attribute : items_) lines.push_back(attribute.AttrName + L"=" + attribute.Text);
    return lines;
}

void TUrlTarget::Assign(std::wstring_view url, std::wstring_view target, int start, const TAttributeList& attributes) {
    static int nextLinkId = 10;  // never reset: link numbers differ between documents too
    Url = url;
    Target = target;
    Start = start;
    LinkID = nextLinkId++;
    AttributesText.clear();
    for (const std::wstring& line : attributes.NameValueList()) AttributesText += line + L"\r\n";
}

void TUrlTarget::Clear() { *this = TUrlTarget(); }

void TIDObjectList::AddObject(std::wstring_view name, TIDObject* object) {
    items_.insert_or_assign(UpperCase(name), TEntry{object, nullptr});
}

void TIDObjectList::AddOwned(std::wstring_view name, std::unique_ptr<TIDObject> object) {
    TIDObject* raw = object.get();
    items_.insert_or_assign(UpperCase(name), TEntry{raw, std::move(object)});
}

TIDObject* TIDObjectList::Find(std::wstring_view name) const {
    auto it = items_.find(UpperCase(name));
    return it == items_.end() ? nullptr : it->second.Object;
}

std::vector<std::wstring> TIDObjectList::Names() const {
    std::vector<std::wstring> names;
    for (const auto& [name, entry] : items_) names.push_back(name);
    return names;
}

void TCharCollection::AddChar(wchar_t ch, int position) {
    chars_ += ch;
    positions_.push_back(position);
}

void TCharCollection::AddString(std::wstring_view s, int position) {
    chars_ += s;
    positions_.insert(positions_.end(), s.size(), position);
}

void TCharCollection::AddRun(std::wstring_view s, int position, int step) {
    chars_ += s;
    for (size_t i = 0; i < s.size(); ++i) positions_.push_back(position + static_cast<int>(i) * step);
}

void TokenObj::Clear() {
    chars_.clear();
    positions_.clear();
}

void TokenObj::AddCollection(const TCharCollection& collection) {
    chars_ += collection.Chars();
    positions_.insert(positions_.end(), collection.Positions().begin(), collection.Positions().end());
}

void TokenObj::Truncate(int n) {
    if (n < 0 || n >= Count()) return;
    chars_.resize(static_cast<size_t>(n));
    positions_.resize(static_cast<size_t>(n));
}

// The length of a selection counts forced line breaks, not controls or images.
void SelTextCount::AddText(std::wstring_view text) {
    charCount_ += static_cast<int>(
        std::ranges::count_if(text, [](wchar_t c) { return c != kFormControlMarker && c != kImageMarker; }));
}

void SelTextBuf::AddText(std::wstring_view text) {
    for (wchar_t c : text) {
        if (c == kFormControlMarker || c == kImageMarker || c == kLineBreakMarker) continue;
        if (charCount_ >= size_ - 1) return;
        buffer_[charCount_++] = c;
    }
}

int SelTextBuf::Terminate() {
    if (size_ <= 0) return 0;
    buffer_[charCount_] = 0;
    return charCount_ + 1;
}

int WidePos(std::wstring_view sub, std::wstring_view s) {
    size_t at = sub.empty() ? std::wstring_view::npos : s.find(sub);
    return at == std::wstring_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace kf

#include "ui/StringList.h"

#include "engine/core/Text.h"
#include "engine/core/TextLines.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

namespace {

void ReadStrings(TObject& object, const TStreamValue& value) {
    if (value.Type != TValueType::List) throw EReadError(InvalidStreamFormat);
    std::vector<std::wstring> lines;
    for (const TStreamValue& e : value.List) {
        if (!e.IsString()) throw EReadError(InvalidStreamFormat);
        lines.push_back(e.Text);
    }
    static_cast<TStrings&>(object).SetLines(lines);
}

}  // namespace

const TClassInfo& TStrings::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"Strings", &ReadStrings}};
    static const TClassInfo info{L"TStrings", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

void TStrings::Put(int index, const std::wstring& text) {
    BeginUpdate();
    Delete(index);
    Insert(index, text);
    EndUpdate();
}

int TStrings::Add(const std::wstring& text) {
    int index = Count();
    Insert(index, text);
    return index;
}

int TStrings::IndexOf(std::wstring_view text) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Get(i), text)) return i;
    return -1;
}

std::wstring TStrings::Text() const {
    std::wstring out;
    for (int i = 0; i < Count(); ++i) out += Get(i) + L"\r\n";
    return out;
}

void TStrings::SetText(std::wstring_view text) { SetLines(SplitLines(text)); }

std::vector<std::wstring> TStrings::Lines() const {
    std::vector<std::wstring> lines;
    for (int i = 0; i < Count(); ++i) lines.push_back(Get(i));
    return lines;
}

void TStrings::SetLines(const std::vector<std::wstring>& lines) {
    BeginUpdate();
    Clear();
    for (const std::wstring& line : lines) Add(line);
    EndUpdate();
}

void TStrings::CheckIndex(int index, bool forInsert) const {
    if (index < 0 || index > Count() || (!forInsert && index == Count()))
        throw EInvalidOperation(L"List index out of bounds (" + IntToText(index) + L")");
}

void TStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent& source) {
    if (auto* other = dynamic_cast<const TStrings*>(&source)) return SetLines(other->Lines());
    TPersistent::Assign(source);
}

const TClassInfo& TStringList::StaticClassInfo() {
    static const TClassInfo info{L"TStringList", &TStrings::StaticClassInfo()};
    return info;
}

std::wstring TStringList::Get(int index) const {
    CheckIndex(index, false);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::wstring& text) {
    CheckIndex(index, false);
    items_[static_cast<size_t>(index)] = text;
    Changed();
}

void TStringList::Insert(int index, const std::wstring& text) {
    CheckIndex(index, true);
    items_.insert(items_.begin() + index, text);
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index, false);
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

void TStringList::SetUpdateState(bool updating) {
    if (!updating) OnChange(this);
}

void TStringList::Changed() {
    if (!Updating()) OnChange(this);
}

}  // namespace kf

#include "xml/XmlTextStream.h"

#include "engine/core/Text.h"
#include "engine/core/XmlCharacters.h"
#include "xml/XmlLookupTables.h"

namespace kf::xml {

namespace {

// The current line kept for an error report stops growing here: a line
// of megabytes says no more than its last part.
constexpr size_t kMaxKeptLine = 1024;

}  // namespace

TXMLTextStream::TXMLTextStream(std::string_view bytes, unsigned codePage) : decoder_(bytes, codePage) {}

TXMLTextStream::TXMLTextStream(unsigned codePage, TOutputFormat outputFormat)
    : decoder_({}, kCodePageUtf8), writing_(true), writeCodePage_(codePage), outputFormat_(outputFormat) {}

bool TXMLTextStream::nextChar(wchar_t& ch) {
    if (putBackPending_) {
        if (!lastValid_) throw EXMLException(23, L"Only one undo level is supported");
        putBackPending_ = false;
        ch = last_;
    } else {
        lastCharMark_ = decoder_.mark();
        if (!decoder_.next(ch)) {
            if (highPending_) RaiseInvalidCharacter(last_);
            return false;
        }
        CheckCharacter(ch);
        ++read_;
        if (keepSource_) source_ += ch;
        last_ = ch;
        lastValid_ = true;
    }
    ++column_;
    if (ch == L'\n') {
        ++line_;
        column_ = 0;
        currentLine_.clear();
    } else if (currentLine_.size() < kMaxKeptLine) {
        currentLine_ += ch;
    } else {
        currentLine_.erase(0, kMaxKeptLine / 2);
        currentLine_ += ch;
    }
    return true;
}

// Every character read must be one XML allows, whatever construct it is
// read in: no control character but tab, LF and CR, no U+FFFE or U+FFFF,
// and a surrogate only as half of a pair.
void TXMLTextStream::CheckCharacter(wchar_t ch) {
    if (highPending_) {
        highPending_ = false;
        if (!IsLowSurrogate(ch)) RaiseInvalidCharacter(last_);
    } else if (IsHighSurrogate(ch)) {
        highPending_ = true;
    } else if (IsLowSurrogate(ch) || !IsXmlChar(ch)) {
        RaiseInvalidCharacter(ch);
    }
}

void TXMLTextStream::RaiseInvalidCharacter(wchar_t ch) {
    throw EXMLException(kErrorInvalidCharacter, XmlCharacterReference(ch));
}

void TXMLTextStream::putBack() {
    if (putBackPending_) throw EXMLException(23, L"Only one undo level is supported");
    putBackPending_ = true;
    --column_;
    if (last_ == L'\n') --line_;
    else if (!currentLine_.empty()) currentLine_.pop_back();
}

bool TXMLTextStream::readChars(std::wstring& text, int count) {
    text.clear();
    wchar_t ch;
    while (static_cast<int>(text.size()) < count) {
        if (!nextChar(ch)) return false;
        text += ch;
    }
    return true;
}

std::wstring TXMLTextStream::takeBuffer() {
    previousBuffer_ = std::move(buffer_);
    buffer_.clear();
    return previousBuffer_;
}

int TXMLTextStream::Position() const {
    return static_cast<int>(putBackPending_ ? decoder_.positionOf(lastCharMark_) : decoder_.position());
}

bool TXMLTextStream::LastChar(wchar_t& ch) const {
    ch = last_;
    return lastValid_;
}

void TXMLTextStream::indentIn() {
    if (indent_ == kBackAtTop) indent_ = 0;
    ++indent_;
}

void TXMLTextStream::indentOut() {
    if (indent_-- == 1) indent_ = kBackAtTop;
}

void TXMLTextStream::breakLine(bool force) {
    if (outputFormat_ == Compact) return;
    if (force || indent_ > 0) text_ += lineEnd_;
    if (outputFormat_ == Indented && indent_ > 0 && indent_ != kBackAtTop)
        text_.append(static_cast<size_t>(indent_) * 2, L' ');
}

void TXMLTextStream::writeText(std::wstring_view text) {
    for (size_t i = 0, units; i < text.size(); i += units) {
        const char32_t ch = CodePointAt(text, i, units);
        RequireXmlCodePoint(ch);
        if (!CanEncode(writeCodePage_, ch))
            throw EEngineError(L"The character " + XmlCharacterReference(ch) + L" cannot be written in code page " +
                               std::to_wstring(writeCodePage_) + L".");
    }
    text_ += text;
}

void TXMLTextStream::writeEscaped(std::wstring_view text, TXmlEscaping escaping) {
    for (size_t i = 0, units; i < text.size(); i += units) {
        const char32_t ch = CodePointAt(text, i, units);
        RequireXmlCodePoint(ch);
        if (text[i] == L'\n' && escaping == TXmlEscaping::Text)
            text_ += lineEnd_;
        else if (const wchar_t* written = XmlEscapedAs(text[i], escaping))
            text_ += written;
        else if (!CanEncode(writeCodePage_, ch))
            text_ += XmlCharacterReference(ch);
        else
            text_ += text.substr(i, units);
    }
}

}  // namespace kf::xml

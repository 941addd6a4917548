#pragma once
// The character stream of the XML reader and writer. Reading: one UTF-16
// unit at a time with a one-character undo, line and column counting, and
// an output buffer in which the reader gathers a token; a character XML does
// not allow raises EXMLException. Writing: markup
// gathered as UTF-16 and encoded once at the end (so that stateful code
// pages convert whole), with the writer's line breaks and indentation.
#include "engine/core/XmlCharacters.h"
#include "xml/JxTextStream.h"
#include "xml/XmlDom.h"

#include <string>
#include <string_view>

namespace kf::xml {

class TXMLTextStream {
public:
    static constexpr unsigned kUtf16 = kCodePageUtf16;

    // Reading Bytes, which the caller keeps for the stream's life.
    TXMLTextStream(std::string_view bytes, unsigned codePage);
    // Writing in the code page with the output format.
    TXMLTextStream(unsigned codePage, TOutputFormat outputFormat);

    unsigned codePage() const { return writing_ ? writeCodePage_ : decoder_.codePage(); }
    void setCodePage(unsigned codePage) { decoder_.setCodePage(codePage); }
    bool markFound() const { return decoder_.markFound(); }
    TUnicodeForm markedForm() const { return decoder_.markedForm(); }
    std::optional<size_t> invalidAt() const { return decoder_.invalidAt(); }

    // Reading.
    bool nextChar(wchar_t& ch);
    void putBack();
    bool readChars(std::wstring& text, int count);
    void bufferChar(wchar_t ch) { buffer_ += ch; }
    size_t bufferedSize() const { return buffer_.size(); }
    std::wstring takeBuffer();
    int bufferLength() const { return static_cast<int>(buffer_.size()); }
    void discardBuffer() { buffer_.clear(); }
    // For the parse error record.
    int Position() const;
    int Line() const { return line_; }
    int Column() const { return column_; }
    const std::wstring& CurrentLine() const { return currentLine_; }
    const std::wstring& PreviousBuffer() const { return previousBuffer_; }
    bool LastChar(wchar_t& ch) const;
    // Where reading stands in the text (UTF-16 units), and the text read,
    // which the stream keeps once asked to.
    uint32_t Offset() const { return static_cast<uint32_t>(read_ - (putBackPending_ ? 1 : 0)); }
    void keepSource() { keepSource_ = true; }
    std::wstring takeSource() { return std::move(source_); }

    // Writing.
    TOutputFormat outputFormat() const { return outputFormat_; }
    void indentIn();
    void indentOut();
    // A line break of the writer, and a text's LF, end so (CR LF unless set).
    void setLineEnd(std::wstring_view lineEnd) { lineEnd_ = lineEnd; }
    const std::wstring& lineEnd() const { return lineEnd_; }
    void breakLine(bool force);
    // Markup as it stands; a character the code page lacks raises, as
    // markup has no other way to hold it, and so does one XML does not
    // allow (a control character, half a surrogate pair).
    void writeText(std::wstring_view text);
    // Text or an attribute value, escaped so that a reader reads it back as
    // it stands; a character the code page lacks becomes a character
    // reference, one XML does not allow raises.
    void writeEscaped(std::wstring_view text, TXmlEscaping escaping);
    std::wstring TakeText() { return std::move(text_); }
    // The encoded bytes, by default behind a byte-order mark for UTF-16 and
    // UTF-32.
    std::string TakeBytes(std::optional<TUnicodeForm> form = {}) const {
        return EncodeXmlText(writeCodePage_, text_, form);
    }

private:
    static constexpr int kBackAtTop = 0x7FFFFFFF;

    void CheckCharacter(wchar_t ch);
    [[noreturn]] static void RaiseInvalidCharacter(wchar_t ch);

    TJxTextDecoder decoder_;
    bool writing_ = false;
    std::wstring buffer_;
    std::wstring previousBuffer_;
    int line_ = 0;
    int column_ = 0;
    std::wstring currentLine_;
    size_t lastCharMark_ = 0;  // the decoder's mark before the last character read
    bool putBackPending_ = false;
    bool lastValid_ = false;
    bool highPending_ = false;  // the last character read was the first half of a pair
    wchar_t last_ = 0;
    size_t read_ = 0;  // units read, each once
    bool keepSource_ = false;
    std::wstring source_;

    unsigned writeCodePage_ = kCodePageUtf8;
    TOutputFormat outputFormat_ = Compact;
    int indent_ = -1;
    std::wstring lineEnd_ = L"\r\n";
    std::wstring text_;
};

}  // namespace kf::xml

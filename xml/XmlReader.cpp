// Loading a document: a forgiving, hand-written reader that builds the
// tree as it goes. It expands only the built-in character references: no
// document type is processed and no external entity is ever fetched. The
// open elements are kept on a list rather than the call stack, and their
// nesting is limited, so a deep file cannot exhaust the stack.
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TextLines.h"
#include "engine/core/XmlCharacters.h"
#include "xml/XmlDom.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlLookupTables.h"
#include "xml/XmlTextStream.h"

#include <windows.h>

#include <unordered_set>

namespace kf::xml {

class TXMLReader {
public:
    // Spans, where given, gets where each node stands in the text.
    TXMLReader(TXMLDocument& document, TXMLTextStream& stream, std::vector<TSourceSpan>* spans)
        : document_(document), stream_(stream), spans_(spans) {}

    void Run() {
        ReadContent();
        if (!open_.empty()) {
            std::wstring names;
            for (const TXMLNode* element : open_) names += (names.empty() ? L"" : L", ") + element->nodeName();
            throw EXMLException(41, names);
        }
    }

private:
    TXMLNode& Receiver() const { return open_.empty() ? document_ : *open_.back(); }
    bool AtTopLevel() const { return open_.empty(); }

    bool Next(wchar_t& ch) { return stream_.nextChar(ch); }

    // The next character, where the input may not end.
    wchar_t NextIn(const wchar_t* construct) {
        wchar_t ch;
        if (!Next(ch)) throw EXMLException(kErrorUnfinished, construct);
        return ch;
    }

    // The next character that is not white space.
    bool NextNonSpace(wchar_t& ch) {
        while (Next(ch))
            if (!IsXmlSpace(ch)) return true;
        return false;
    }

    [[noreturn]] void InvalidNode() { throw EXMLException(kErrorInvalidNode, stream_.takeBuffer()); }

    // The span of a node read, from Start to where reading stands.
    TSourceSpan* NoteSpan(const TXMLNode& node, uint32_t start) {
        if (!spans_) return nullptr;
        const uint32_t index = TNodeStore::IndexOf(node);
        if (spans_->size() <= index) spans_->resize(index + 1);
        TSourceSpan& span = (*spans_)[index];
        span.Read = true;
        span.Start = start;
        span.End = span.TagEnd = stream_.Offset();
        return &span;
    }

    void ReadContent() {
        wchar_t ch;
        for (; Next(ch); atStart_ = false) {
            if (ch != L'<') {
                stream_.putBack();
                ReadText();
                continue;
            }
            markupStart_ = stream_.Offset() - 1;
            ch = NextIn(L"a tag");
            if (ch == L'!') {
                ReadDeclaration();
            } else if (ch == L'/') {
                ReadEndTag();
            } else if (ch == L'?') {
                ReadProcessingInstruction();
            } else if (IsNameStart(ch)) {
                stream_.bufferChar(ch);
                ReadElement();
            } else {
                throw EXMLException(9);
            }
        }
        if (!document_.hasChildNodes()) throw EXMLException(46);
    }

    // White space may come between the name and ">".
    void ReadEndTag() {
        wchar_t ch;
        while ((ch = NextIn(L"an end tag")) != L'>') stream_.bufferChar(ch);
        std::wstring name = stream_.takeBuffer();
        name.erase(name.find_last_not_of(L"\t\n\r ") + 1);
        const TXMLNode& receiver = Receiver();
        if (open_.empty() || name != receiver.NameView()) throw EXMLException(67, name, receiver.nodeName());
        if (spans_) {
            TSourceSpan& span = (*spans_)[TNodeStore::IndexOf(receiver)];
            span.CloseStart = markupStart_;
            span.End = stream_.Offset();
        }
        open_.pop_back();
    }

    // A new node, as the last child of the element being read.
    TXMLNode& Append(TNodeType type, std::wstring_view name, std::wstring_view value) {
        TXMLNode& node = document_.NewNode(type, name, value);
        Receiver().Link(node, nullptr);
        return node;
    }

    void ReadElement() {
        wchar_t ch = 0;
        bool named = false;
        while (!named && Next(ch)) {
            if (IsNameChar(ch))
                stream_.bufferChar(ch);
            else if (IsXmlSpace(ch) || ch == L'/' || ch == L'>')
                named = true;
            else
                throw EXMLException(10);
        }
        if (!named) throw EXMLException(52);
        const std::wstring name = stream_.takeBuffer();
        const uint32_t start = markupStart_;
        attributeGap_ = stream_.Offset() - 1;
        const uint32_t nameEnd = attributeGap_;
        if (AtTopLevel()) {
            if (rootRead_) throw EXMLException(kErrorSecondRoot, name);
            rootRead_ = true;
        }
        auto& element = static_cast<TXMLElement&>(Append(ELEMENT_NODE, name, L""));
        if (IsXmlSpace(ch) && !ReadAttributes(element, ch)) throw EXMLException(52);
        const uint32_t tailStart = attributeGap_;
        const bool empty = ch == L'/';
        if (empty) {
            if (!Next(ch)) throw EXMLException(52);
            if (ch != L'>') throw EXMLException(IsXmlSpace(ch) ? 24 : 15);
        }
        if (TSourceSpan* span = NoteSpan(element, start)) {
            span->NameEnd = nameEnd;
            span->TailStart = tailStart;
        }
        if (empty) return;
        if (open_.size() >= static_cast<size_t>(kMaxXmlDepth)) RaiseTooDeep();
        open_.push_back(&element);
    }

    // Reads attributes up to "/" or ">" (left in Ch); false at the end of
    // the input.
    bool ReadAttributes(TXMLElement& element, wchar_t& ch) {
        attributeNames_.clear();
        while (NextNonSpace(ch)) {
            if (ch == L'/' || ch == L'>') return true;
            if (!IsNameStart(ch)) throw EXMLException(9);
            stream_.discardBuffer();
            stream_.bufferChar(ch);
            if (!ReadAttribute(element)) return false;
            if (!Next(ch)) return false;
            if (ch == L'/' || ch == L'>') return true;
            if (!IsXmlSpace(ch)) throw EXMLException(kErrorSpaceExpected);
        }
        return false;
    }

    // One attribute of the element, up to its closing quote; false at the
    // end of the input.
    bool ReadAttribute(TXMLElement& element) {
        wchar_t ch;
        for (;;) {
            if (!Next(ch)) return false;
            if (ch == L'=') break;
            if (IsXmlSpace(ch)) {
                if (!NextNonSpace(ch)) return false;
                if (ch != L'=') throw EXMLException(4);
                break;
            }
            if (!IsNameChar(ch)) throw EXMLException(10);
            stream_.bufferChar(ch);
        }
        const std::wstring name = stream_.takeBuffer();
        if (!NextNonSpace(ch)) return false;
        if (ch != L'"' && ch != L'\'') throw EXMLException(7);
        const wchar_t quote = ch;
        bool afterCr = false;
        while (Next(ch)) {
            if (ch == quote) {
                auto& attribute = static_cast<TXMLAttr&>(document_.NewNode(ATTRIBUTE_NODE, name, stream_.takeBuffer()));
                if (!attributeNames_.insert(attribute.NameId()).second)
                    throw EXMLException(kErrorRepeatedAttribute, name);
                element.Link(attribute, nullptr);
                NoteSpan(attribute, attributeGap_);
                attributeGap_ = stream_.Offset();
                return true;
            }
            if (ch == L'<') throw EXMLException(11);
            BufferCharacterOrReference(ch, afterCr, true);
        }
        return false;
    }

    // As every reader does, a literal CR LF or CR reads as LF, and in an
    // attribute value literal white space reads as a space; a character
    // given as a reference is kept as it stands, since only so can a file
    // hold it. AfterCr tells whether the last character was a literal CR.
    // True for literal white space.
    bool BufferCharacterOrReference(wchar_t ch, bool& afterCr, bool attributeValue) {
        const bool pairEnd = ch == L'\n' && afterCr;
        afterCr = ch == L'\r';
        if (ch == L'&') {
            for (wchar_t unit : ReadReference()) stream_.bufferChar(unit);
            return false;
        }
        if (pairEnd) return true;
        if (ch == L'\r') ch = L'\n';
        if (attributeValue && IsXmlSpace(ch)) ch = L' ';
        stream_.bufferChar(ch);
        return IsXmlSpace(ch);
    }

    // The node is made once its text is known, so that white space that
    // makes none costs nothing. Unless white space is kept, the literal
    // white space at its ends is dropped; referenced characters are kept.
    void ReadText() {
        const uint32_t start = stream_.Offset();
        wchar_t ch;
        int brackets = 0;  // literal "]" just before
        bool afterCr = false;
        size_t keptFrom = std::wstring::npos, keptTo = 0;
        for (;;) {
            if (!Next(ch)) {
                // Text that the input ends in is dropped; its node stays empty.
                CheckOutsideRoot(stream_.takeBuffer());
                NoteSpan(Append(TEXT_NODE, L"", L""), start);
                return;
            }
            if (ch == L'<') break;
            if (ch == L'>' && brackets >= 2) throw EXMLException(50);
            brackets = ch == L']' ? brackets + 1 : 0;
            const size_t before = stream_.bufferedSize();
            if (BufferCharacterOrReference(ch, afterCr, false)) continue;
            if (keptFrom == std::wstring::npos) keptFrom = before;
            keptTo = stream_.bufferedSize();
        }
        stream_.putBack();
        std::wstring value = stream_.takeBuffer();
        CheckOutsideRoot(value);
        if (!document_.keepWhitespace())
            value = keptFrom == std::wstring::npos ? L"" : value.substr(keptFrom, keptTo - keptFrom);
        if (!value.empty()) NoteSpan(Append(TEXT_NODE, L"", value), start);
    }

    void CheckOutsideRoot(std::wstring_view text) const {
        if (AtTopLevel() && text.find_first_not_of(L"\t\n\r ") != std::wstring_view::npos)
            throw EXMLException(kErrorOutsideRoot, L"Text");
    }

    // After "&": the referenced character (two units above U+FFFF); a
    // reference that the input ends in gives a space.
    std::wstring ReadReference() {
        wchar_t ch;
        if (!Next(ch)) return L" ";
        if (IsXmlSpace(ch)) throw EXMLException(24);
        if (ch == L'#') return ReadNumericReference();
        if (!IsNameStart(ch)) throw EXMLException(9);
        std::wstring name(1, ch);
        for (;;) {
            if (!Next(ch)) return L" ";
            if (ch == L';') break;
            if (!IsNameChar(ch)) throw EXMLException(18);
            name += ch;
        }
        if (auto character = NamedCharacter(name)) return std::wstring(1, *character);
        throw EXMLException(92, name);
    }

    std::wstring ReadNumericReference() {
        wchar_t ch;
        if (!Next(ch)) return L" ";
        if (IsXmlSpace(ch)) throw EXMLException(24);
        const bool hex = ch == L'x';
        if (!hex && !(ch >= L'0' && ch <= L'9')) throw EXMLException(19);
        if (hex && !Next(ch)) return L" ";
        char32_t value = 0;
        while (ch != L';') {
            if (IsXmlSpace(ch)) throw EXMLException(24);
            const int digit = DigitValue(ch, hex);
            if (digit < 0) throw EXMLException(hex ? 35 : 34);
            value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            if (value >= 0x110000) throw EXMLException(36);
            if (!Next(ch)) return L" ";
        }
        if (!IsXmlCodePoint(value)) throw EXMLException(36);
        if (value < 0x10000) return std::wstring(1, static_cast<wchar_t>(value));
        value -= 0x10000;
        return {static_cast<wchar_t>(0xD800 + (value >> 10)), static_cast<wchar_t>(0xDC00 + (value & 0x3FF))};
    }

    static int DigitValue(wchar_t ch, bool hex) {
        if (ch >= L'0' && ch <= L'9') return ch - L'0';
        if (hex && ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
        if (hex && ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
        return -1;
    }

    // After "<!": a comment, a document type or a CDATA section.
    void ReadDeclaration() {
        wchar_t ch;
        if (!Next(ch)) InvalidNode();
        std::wstring word;
        if (ch == L'-') {
            if (!Next(ch) || ch != L'-') InvalidNode();
            ReadComment();
        } else if (ch == L'D' && stream_.readChars(word, 6) && word == L"OCTYPE") {
            stream_.discardBuffer();
            ReadDocumentType();
        } else if (ch == L'[' && stream_.readChars(word, 6) && word == L"CDATA[") {
            stream_.discardBuffer();
            ReadCData();
        } else {
            stream_.bufferChar(ch);
            stream_.takeBuffer();
            InvalidNode();
        }
    }

    // "--" ends a comment, and must be followed by ">".
    void ReadComment() {
        constexpr const wchar_t* kComment = L"a comment";
        for (;;) {
            wchar_t ch = NextIn(kComment);
            if (ch != L'-') {
                stream_.bufferChar(ch);
                continue;
            }
            ch = NextIn(kComment);
            if (ch != L'-') {
                stream_.bufferChar(L'-');
                stream_.bufferChar(ch);
                continue;
            }
            if (NextIn(kComment) != L'>') throw EXMLException(kErrorDoubleHyphen);
            NoteSpan(Append(COMMENT_NODE, L"", NormaliseLineEnds(stream_.takeBuffer())), markupStart_);
            return;
        }
    }

    void ReadCData() {
        if (AtTopLevel()) throw EXMLException(kErrorOutsideRoot, L"A CDATA section");
        std::wstring value;
        do {
            value += NextIn(L"a CDATA section");
        } while (!value.ends_with(L"]]>"));
        value.resize(value.size() - 3);
        NoteSpan(Append(CDATA_SECTION_NODE, L"", value), markupStart_);
    }

    void ReadDocumentType() {
        constexpr const wchar_t* kDoctype = L"the document type declaration";
        if (!AtTopLevel() || rootRead_ || doctypeRead_) throw EXMLException(kErrorMisplaced);
        doctypeRead_ = true;
        XmlNode doctype = document_.createDoctype(L"");
        Receiver().Link(*doctype, nullptr);
        wchar_t ch;
        if (!NextNonSpace(ch)) throw EXMLException(kErrorUnfinished, kDoctype);
        int depth = 0;
        wchar_t quote = 0;
        for (;; ch = NextIn(kDoctype)) {
            if (quote) {
                if (ch == quote) quote = 0;
            } else if (ch == L'"' || ch == L'\'') {
                quote = ch;
            } else if (ch == L'[') {
                ++depth;
            } else if (ch == L']') {
                --depth;
            } else if (ch == L'>' && depth <= 0) {
                doctype->setNodeValue(stream_.takeBuffer());
                NoteSpan(*doctype, markupStart_);
                return;
            }
            stream_.bufferChar(ch);
        }
    }

    // After "<?": a target name, then data after white space; "<?pi?>" has
    // none. The xml declaration comes first in the document or not at all.
    void ReadProcessingInstruction() {
        constexpr const wchar_t* kInstruction = L"a processing instruction";
        wchar_t ch = NextIn(kInstruction);
        if (!IsNameStart(ch)) throw EXMLException(9);
        stream_.bufferChar(ch);
        for (;;) {
            ch = NextIn(kInstruction);
            if (IsXmlSpace(ch) || ch == L'?') break;
            if (!IsNameChar(ch)) throw EXMLException(10);
            stream_.bufferChar(ch);
        }
        const std::wstring target = stream_.takeBuffer();
        if (SameTextAscii(target, L"xml") && !atStart_) throw EXMLException(45);
        if (IsXmlSpace(ch) && !NextNonSpace(ch)) throw EXMLException(kErrorUnfinished, kInstruction);
        for (;; ch = NextIn(kInstruction)) {
            if (ch == L'?') {
                ch = NextIn(kInstruction);
                if (ch == L'>') break;
                stream_.bufferChar(L'?');
                if (ch == L'?') {
                    stream_.putBack();
                    continue;
                }
            }
            stream_.bufferChar(ch);
        }
        auto& instruction = static_cast<TXMLProcessingInstruction&>(
            Append(PROCESSING_INSTRUCTION_NODE, target, stream_.takeBuffer()));
        NoteSpan(instruction, markupStart_);
        SwitchEncoding(instruction);
    }

    // A declaration changes the encoding of what follows only where the
    // bytes can tell nothing themselves: no byte-order mark, and a change
    // from one byte-oriented encoding to another. One this system cannot
    // convert ends the load: read as anything else, the file's characters
    // would be wrong, and a save would change them.
    void SwitchEncoding(const TXMLProcessingInstruction& instruction) {
        const std::optional<TDeclaredEncoding> declared = DeclaredEncoding(instruction);
        if (!declared) return;
        if (!declared->CodePage) throw EXMLException(kErrorEncoding, declared->Name);
        const unsigned codePage = *declared->CodePage;
        if (stream_.markFound() || codePage == kCodePageUtf16 || codePage == kCodePageUtf32) return;
        stream_.setCodePage(codePage);
    }

    TXMLDocument& document_;
    TXMLTextStream& stream_;
    std::vector<TSourceSpan>* spans_;
    uint32_t markupStart_ = 0;   // where the markup being read began, at its "<"
    uint32_t attributeGap_ = 0;  // where the white space before the next attribute begins
    std::vector<TXMLNode*> open_;  // unclosed elements, outermost first
    bool atStart_ = true;        // nothing read before the current node
    bool rootRead_ = false;
    bool doctypeRead_ = false;
    std::unordered_set<uint32_t> attributeNames_;  // the names' numbers, of the element being read
};

namespace {

// Without a byte-order mark, bytes that are no UTF-8 were written in the
// system's code page (as long as no declaration names another): reading
// them as UTF-8 would turn each character outside ASCII into U+FFFD.
unsigned InitialCodePage(std::string_view bytes) {
    const unsigned system = GetACP();
    return system == kCodePageUtf8 || IsWellFormedUtf8(bytes) ? kCodePageUtf8 : system;
}

// What a save keeps: the encoding the file was read in, whatever its
// declaration says, with the form of its bytes, the file's usual line end
// and, with spans, the text they lie in.
void KeepFileForm(TFileForm& form, TXMLTextStream& stream, std::vector<TSourceSpan> spans) {
    form.CodePage = stream.codePage();
    if (stream.markFound()) form.Unicode = stream.markedForm();
    form.Source = stream.takeSource();
    form.LineEnd = UsualLineEnd(form.Source);
    form.Spans = std::move(spans);
    if (form.Spans.empty()) form.Source.clear();
}

void FillParseError(TXMLParseError& record, const EXMLException& error, const TXMLTextStream& stream,
                    const std::wstring& sourceName) {
    record.code = error.ErrorNumber();
    record.position = stream.Position();
    record.line = stream.Line() + 1;
    record.column = stream.Column();
    record.message = error.Message();
    record.sourceLine = stream.CurrentLine();
    wchar_t last;
    if (record.sourceLine.empty()) record.sourceLine = stream.PreviousBuffer();
    if (record.sourceLine.empty() && stream.LastChar(last)) record.sourceLine = std::wstring(1, last);
    record.sourceName = sourceName;
}

}  // namespace

bool TXMLDocument::loadFromStream(std::string_view bytes) {
    TDocumentState& state = Store().Document;
    struct TSourceNameReset {
        std::wstring& Name;
        ~TSourceNameReset() { Name.clear(); }
    } reset{state.SourceName};
    while (TXMLNode* child = FirstChildNode()) child->Unlink();
    state.InvalidByte.reset();
    TFileForm& form = state.Form;
    const bool keepForm = form.Keep;
    form = TFileForm();
    form.Keep = keepForm;
    TXMLTextStream stream(bytes, InitialCodePage(bytes));
    state.UndeclaredCodePage = stream.markFound() ? kCodePageUtf8 : stream.codePage();
    if (form.Keep) stream.keepSource();
    std::vector<TSourceSpan> spans;
    try {
        TXMLReader(*this, stream, form.Keep && state.KeepWhitespace ? &spans : nullptr).Run();
        state.InvalidByte = stream.invalidAt();
        if (form.Keep) KeepFileForm(form, stream, std::move(spans));
        return true;
    } catch (const EXMLException& error) {
        FillParseError(state.ParseError, error, stream, state.SourceName);
        return false;
    }
}

bool TXMLDocument::loadFromFile(std::wstring_view fileName) {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes)) throw EEngineError(L"Cannot open file \"" + std::wstring(fileName) + L"\".");
    Store().Document.SourceName = fileName;
    return loadFromStream(bytes);
}

bool TXMLDocument::loadFromText(std::wstring_view text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return loadFromStream(bytes);
}

}  // namespace kf::xml

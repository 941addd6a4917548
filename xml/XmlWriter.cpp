// Saving a document: the writer of each node kind, the three output
// formats and the choice of the output encoding. A document that keeps
// the form of the file it was read from writes what no edit changed as
// the file had it.
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "xml/XmlDom.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlTextStream.h"

namespace kf::xml {

namespace {

// A comment holds LF alone; the file gets the writer's line end.
std::wstring ConvertLineEnds(std::wstring_view text, std::wstring_view lineEnd) {
    if (text.find(L'\n') == std::wstring_view::npos) return std::wstring(text);
    return ReplaceAll(text, L"\n", lineEnd);
}

bool FollowsSiblingInDocument(const TXMLNode& node) {
    const TXMLNode* parent = node.ParentNode();
    return parent && parent->nodeType() == DOCUMENT_NODE && parent->FirstChildNode() != &node;
}

bool HasOnlyText(const TXMLNode& node) {
    const TXMLNode* first = node.FirstChildNode();
    return first && !first->NextNode() && first->nodeType() == TEXT_NODE;
}

// The attribute as name="value", after the white space before it.
void WriteAttribute(TXMLTextStream& out, const TXMLNode& attribute, std::wstring_view before = L" ") {
    out.writeText(std::wstring(before) + attribute.nodeName() + L"=\"");
    out.writeEscaped(attribute.ValueView(), TXmlEscaping::AttributeValue);
    out.writeText(L"\"");
}

// The span of a node read from a file whose text the document keeps.
const TSourceSpan* ReadSpan(const TXMLNode& node) {
    const TFileForm& form = node.Store().Document.Form;
    const uint32_t index = TNodeStore::IndexOf(node);
    return index < form.Spans.size() && form.Spans[index].Read ? &form.Spans[index] : nullptr;
}

void WriteSource(TXMLTextStream& out, const TXMLNode& node, uint32_t from, uint32_t to) {
    out.writeText(std::wstring_view(node.Store().Document.Form.Source).substr(from, to - from));
}

// The start tag of an element read from the file, something of which
// changed: what of it did not change as the file had it (its name, each
// attribute with the white space before it, the white space and the end of
// the tag), the rest as a save writes it.
void WriteKeptStartTag(TXMLTextStream& out, TXMLNode& node, const TSourceSpan& span) {
    if (span.Changed)
        out.writeText(L"<" + node.nodeName());
    else
        WriteSource(out, node, span.Start, span.NameEnd);
    for (const TXMLNode* attribute = node.FirstAttributeNode(); attribute; attribute = attribute->NextNode()) {
        const TSourceSpan* kept = ReadSpan(*attribute);
        if (!kept) {
            WriteAttribute(out, *attribute);
        } else if (!kept->Changed) {
            WriteSource(out, *attribute, kept->Start, kept->End);
        } else {  // a changed value keeps the white space before its name
            const std::wstring_view source = std::wstring_view(node.Store().Document.Form.Source).substr(kept->Start);
            WriteAttribute(out, *attribute, source.substr(0, source.find_first_not_of(L"\t\n\r ")));
        }
    }
    const bool hadEndTag = span.TagEnd != span.End;
    if (hadEndTag || !node.hasChildNodes())
        WriteSource(out, node, span.TailStart, span.TagEnd);
    else
        out.writeText(L">");
    if (node.hasChildNodes()) out.indentIn();
}

// A node read from the file: one that nothing changed in is written as the
// file had it, an element with changes inside by its kept tags and its
// children one by one (Descend). False for a node the save writes anew.
bool WriteKeptStart(TXMLTextStream& out, TXMLNode& node, bool& descend) {
    const TSourceSpan* span = ReadSpan(node);
    if (!span || (span->Touched && node.nodeType() != ELEMENT_NODE)) return false;
    descend = span->Touched;
    if (descend)
        WriteKeptStartTag(out, node, *span);
    else
        WriteSource(out, node, span->Start, span->End);
    return true;
}

bool WriteKeptEnd(TXMLTextStream& out, TXMLNode& node) {
    const TSourceSpan* span = ReadSpan(node);
    if (!span || (span->Touched && node.nodeType() != ELEMENT_NODE)) return false;
    if (!span->Touched) return true;
    if (node.hasChildNodes()) out.indentOut();
    const bool hadEndTag = span->TagEnd != span->End;
    if (hadEndTag && !span->Changed) {
        WriteSource(out, node, span->CloseStart, span->End);
    } else if (hadEndTag || node.hasChildNodes()) {
        if (!HasOnlyText(node)) out.breakLine(false);
        out.writeText(L"</" + node.nodeName() + L">");
    }
    return true;
}

void WriteStart(TXMLTextStream& out, TXMLNode& node, int depth) {
    if (depth > 0 && FollowsSiblingInDocument(node)) out.breakLine(true);
    switch (node.nodeType()) {
    case DOCUMENT_NODE:
    case DOCUMENT_FRAGMENT_NODE:
        if (node.hasChildNodes()) out.indentIn();
        break;
    case ELEMENT_NODE:
        out.breakLine(false);
        out.writeText(L"<" + node.nodeName());
        for (const TXMLNode* attribute = node.FirstAttributeNode(); attribute; attribute = attribute->NextNode()) {
            WriteAttribute(out, *attribute);
        }
        if (node.hasChildNodes()) {
            out.writeText(L">");
            out.indentIn();
        } else {
            out.writeText(out.outputFormat() == Indented ? L" />" : L"/>");
        }
        break;
    case ATTRIBUTE_NODE:
        WriteAttribute(out, node);
        break;
    case TEXT_NODE:
        out.writeEscaped(node.ValueView(), TXmlEscaping::Text);
        break;
    case CDATA_SECTION_NODE:
        out.breakLine(true);
        out.writeText(L"<![CDATA[" + node.nodeValue() + L"]]>");
        break;
    case COMMENT_NODE:
        out.breakLine(true);
        out.writeText(L"<!--" + ConvertLineEnds(node.nodeValue(), out.lineEnd()) + L"-->");
        break;
    case PROCESSING_INSTRUCTION_NODE: {
        auto& instruction = static_cast<TXMLProcessingInstruction&>(node);
        out.breakLine(false);
        out.writeText(L"<?" + instruction.target() + L" " + instruction.data() + L"?>");
        break;
    }
    case DOCUMENT_TYPE_NODE:
        out.breakLine(false);
        out.writeText(L"<!DOCTYPE " + node.nodeValue() + L">");
        break;
    default:
        break;
    }
}

void WriteEnd(TXMLTextStream& out, TXMLNode& node) {
    if (!node.hasChildNodes()) return;
    switch (node.nodeType()) {
    case DOCUMENT_NODE:
    case DOCUMENT_FRAGMENT_NODE:
        out.indentOut();
        break;
    case ELEMENT_NODE:
        out.indentOut();
        if (!HasOnlyText(node)) out.breakLine(false);
        out.writeText(L"</" + node.nodeName() + L">");
        break;
    default:
        break;
    }
}

// The code page that the document's xml declaration names; without one,
// the code page the document was read in (UTF-8 for a new one).
unsigned OutputCodePage(const TXMLDocument& document) {
    for (const TXMLNode* child = document.FirstChildNode(); child; child = child->NextNode()) {
        if (child->nodeType() != PROCESSING_INSTRUCTION_NODE) continue;
        auto& instruction = static_cast<const TXMLProcessingInstruction&>(*child);
        if (!SameTextAscii(instruction.NameView(), L"xml")) continue;
        return EncodingFromDeclaration(instruction).value_or(document.undeclaredCodePage());
    }
    return document.undeclaredCodePage();
}

}  // namespace

void TXMLNode::writeTo(TXMLTextStream& stream) {
    WalkTree(
        *this,
        [&stream](TXMLNode& node, int depth) {
            bool descend = true;
            if (!WriteKeptStart(stream, node, descend)) WriteStart(stream, node, depth);
            return descend;
        },
        [&stream](TXMLNode& node) {
            if (!WriteKeptEnd(stream, node)) WriteEnd(stream, node);
        });
}

std::string TXMLDocument::saveToStream(TOutputFormat outputFormat) {
    const TFileForm& form = Store().Document.Form;
    if (!form.Keep) {
        TXMLTextStream stream(OutputCodePage(*this), outputFormat);
        writeTo(stream);
        return stream.TakeBytes();
    }
    TXMLTextStream stream(form.CodePage, outputFormat);
    stream.setLineEnd(form.LineEnd);
    writeTo(stream);
    return stream.TakeBytes(form.Unicode);
}

void TXMLDocument::saveToFile(std::wstring_view fileName, TOutputFormat outputFormat) {
    SaveWholeFile(fileName, saveToStream(outputFormat));
}

}  // namespace kf::xml

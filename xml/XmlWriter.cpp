// Saving a document: the writer of each node kind, the three output
// formats and the choice of the output encoding.
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "xml/XmlDom.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlTextStream.h"

namespace kf::xml {

namespace {

// A comment holds LF alone; the file gets CR LF.
std::wstring ConvertLineEnds(std::wstring_view text) {
    if (text.find(L'\n') == std::wstring_view::npos) return std::wstring(text);
    return ReplaceAll(text, L"\n", L"\r\n");
}

bool FollowsSiblingInDocument(const TXMLNode& node) {
    const TXMLNode* parent = node.ParentNode();
    return parent && parent->nodeType() == DOCUMENT_NODE && parent->FirstChildNode() != &node;
}

bool HasOnlyText(const TXMLNode& node) {
    const TXMLNode* first = node.FirstChildNode();
    return first && !first->NextNode() && first->nodeType() == TEXT_NODE;
}

void WriteAttribute(TXMLTextStream& out, const TXMLNode& attribute) {
    out.writeText(L" " + attribute.nodeName() + L"=\"");
    out.writeEscaped(attribute.ValueView(), TXmlEscaping::AttributeValue);
    out.writeText(L"\"");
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
        out.writeText(L"<!--" + ConvertLineEnds(node.nodeValue()) + L"-->");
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
            WriteStart(stream, node, depth);
            return true;
        },
        [&stream](TXMLNode& node) { WriteEnd(stream, node); });
}

std::string TXMLDocument::saveToStream(TOutputFormat outputFormat) {
    TXMLTextStream stream(OutputCodePage(*this), outputFormat);
    writeTo(stream);
    return stream.TakeBytes();
}

void TXMLDocument::saveToFile(std::wstring_view fileName, TOutputFormat outputFormat) {
    SaveWholeFile(fileName, saveToStream(outputFormat));
}

}  // namespace kf::xml

// The error texts of the model and the reader, by error number.
#include "xml/XmlDom.h"

#include <array>

namespace kf::xml {

namespace {

struct TErrorInfo {
    int Number;
    int DomCode;
    const wchar_t* Text;
};

constexpr std::array<TErrorInfo, 36> kErrorTexts{{
    {0, 8, L"%s"},
    {4, 5, L"Missing equals sign between attribute and attribute value."},
    {7, 5, L"A string literal was expected, but no opening quote character was found."},
    {9, 5, L"A name started with an invalid character."},
    {10, 5, L"A name contained an invalid character."},
    {11, 5, L"The character \"<\" cannot be used in an attribute value."},
    {15, 5, L"The character \">\" was expected."},
    {18, 5, L"A semi colon character was expected."},
    {19, 5, L"An invalid character was found inside an entity reference."},
    {23, 5, L"Internal error: %s"},
    {24, 5, L"Whitespace is not allowed at this location."},
    {34, 5, L"Invalid character for decimal digit."},
    {35, 5, L"Invalid character for hexadecimal digit."},
    {36, 5, L"Invalid Unicode character value for this platform."},
    {41, 3, L"The following tags were not closed: %s."},
    {45, 3, L"Invalid XML declaration."},
    {46, 0, L"XML document must have a top level element."},
    {50, 5, L"The literal string \"]]>\" is not allowed in element content."},
    {52, 5, L"Element was not closed."},
    {67, 3, L"End tag %s does not match the start tag %s."},
    {89, 3, L"This operation can not be performed with a Node of type %s."},
    {90, 4, L"NewChild was created from a different document than the one that created this node."},
    {92, 5, L"Reference to undefined entity %s."},
    {kErrorNodeInsideItself, 3, L"A node cannot be inserted below itself."},
    {kErrorTooDeep, 5, L"Elements are nested more than %s levels deep."},
    {kErrorInvalidNode, 5, L"Invalid node %s"},
    {kErrorCodePage, 5, L"This system cannot convert text of code page %s."},
    {kErrorEncoding, 5, L"This system cannot convert text of the encoding \"%s\"."},
    {kErrorInvalidCharacter, 5, L"The character %s is not allowed in an XML document."},
    {kErrorSecondRoot, 3, L"Only one top level element is allowed; a second one, %s, follows the first."},
    {kErrorOutsideRoot, 3, L"%s is not allowed outside the top level element."},
    {kErrorDoubleHyphen, 5, L"The string \"--\" is not allowed inside a comment."},
    {kErrorRepeatedAttribute, 5, L"The attribute %s is given twice."},
    {kErrorUnfinished, 5, L"The document ends inside %s."},
    {kErrorMisplaced, 3, L"A document type declaration may come only once, before the top level element."},
    {kErrorSpaceExpected, 5, L"White space must separate the attributes of an element."},
}};

const TErrorInfo& Info(int number) {
    for (const TErrorInfo& info : kErrorTexts)
        if (info.Number == number) return info;
    return kErrorTexts[9];  // internal error
}

std::wstring Format(std::wstring_view text, std::wstring_view first, std::wstring_view second) {
    std::wstring out;
    int used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L's') {
            out += used++ == 0 ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

EXMLException::EXMLException(int errorNumber, std::wstring_view argument1, std::wstring_view argument2)
    : EEngineError(Format(Info(errorNumber).Text, argument1, argument2)),
      errorNumber_(errorNumber),
      domCode_(Info(errorNumber).DomCode) {}

void RaiseTooDeep() { throw EXMLException(kErrorTooDeep, std::to_wstring(kMaxXmlDepth)); }

}  // namespace kf::xml

#pragma once
// Style sheets and style attributes read into the style layer: the rules of
// a style element or a linked sheet into a document's style list, the text
// of a style attribute into an element's values. Shorthand properties are
// expanded into the properties the viewer knows; values are lower-cased
// (the addresses inside "url(...)" keep their case).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "html/HtmlBuffer.h"

namespace kf {

class TProperties;
class TStyleList;

// The input ended inside a comment or declaration.
class EParseError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

class THtmlStyleParser {
public:
    virtual ~THtmlStyleParser() = default;

protected:
    THtmlStyleParser(TBuffer& buffer, std::wstring linkPath, bool quirksLayout)
        : Buf(buffer), LinkPath(std::move(linkPath)), QuirksLayout(quirksLayout) {}
    virtual void ProcessProperty(const std::wstring& propName, const std::wstring& value) = 0;

    // Tabs and line ends read as spaces, a comment as one space; raises
    // EParseError at the end inside a comment.
    void ReadNextChar();
    void SkipBlanks();
    bool ReadIdent(std::wstring& ident);
    bool ReadString(std::wstring& text);
    // One declaration: a shorthand is expanded, an address in a linked
    // sheet made absolute.
    void ProcessDeclaration(const std::wstring& propName, const std::wstring& rawValue);

    TBuffer& Buf;
    wchar_t Ch = L' ';
    std::wstring LinkPath;  // where a linked sheet came from; empty for the page's own
    bool QuirksLayout;
    bool Important = false;  // the declaration ProcessProperty takes ends in "!important"

private:
    void ExpandShorthand(int index, const std::wstring& prop, const std::wstring& value, const std::wstring& unquoted);
    void ExpandBoxSides(int index, const std::wstring& value);
    void ExpandBorder(const std::wstring& prop, const std::wstring& value);
    void ExpandFont(const std::wstring& value);
    void ExpandBackground(const std::wstring& value);
    void ExpandListStyle(const std::wstring& value);
    std::wstring MakeAbsoluteUrl(const std::wstring& value) const;
    std::wstring ImageValue(const std::wstring& value) const;
};

// Reads the sheet an @import rule names (the address as written) into the
// same style list, at the point of the rule.
using TImportSheet = std::function<void(const std::wstring& address)>;

class THtmlStyleTagParser : public THtmlStyleParser {
public:
    THtmlStyleTagParser(TStyleList& styles, TBuffer& buffer, std::wstring linkPath, bool quirksLayout,
                        TImportSheet import = {})
        : THtmlStyleParser(buffer, std::move(linkPath), quirksLayout), Styles(styles), Import(std::move(import)) {}
    // Ch is where the sheet ended: the "<" of the end tag of a style element.
    void ParseStyleSheet(wchar_t& ch, bool fromLink);

protected:
    void ProcessProperty(const std::wstring& propName, const std::wstring& value) override;

private:
    void ParseRule();
    void ReadSelectors();
    void SkipSelector();
    std::wstring BuildSelectorKey(std::wstring selector, bool canonical);
    void ParseDeclarations();
    void SkipDeclarationRest(bool& blockEnded);
    void ParseAtRule();
    void ParseMediaRule();
    void ParseImportRule();
    void SkipAtRule();
    void SkipBlock(int depth);

    std::vector<std::wstring> Selectors;
    TStyleList& Styles;
    TImportSheet Import;
    int MediaDepth = 0;  // @media blocks open around the rule being read
};

class THtmlStyleAttrParser : public THtmlStyleParser {
public:
    THtmlStyleAttrParser(TProperties& props, TBuffer& buffer);
    void ParseStyleAttribute();

protected:
    void ProcessProperty(const std::wstring& propName, const std::wstring& value) override;

private:
    TProperties& Props;
};

void ParseStyleTag(TStyleList& styles, wchar_t& ch, TBuffer& buffer, const std::wstring& linkPath, bool fromLink,
                   bool quirksLayout, const TImportSheet& import = {});
void ParseStyleAttrText(std::wstring_view text, TProperties& props);
void ParseStyleAttrBuffer(TBuffer& buffer, TProperties& props);

}  // namespace kf

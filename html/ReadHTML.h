#pragma once
// THtmlParser turns an HTML document held in a character buffer into the
// document tree in one pass: a tokenizer delivers one symbol at a time (a
// tag with its attributes, a text token, or the end), and element
// procedures consume symbols until one of their terminator set comes, which
// closes unclosed elements the way HTML expects. A document that ends
// inside a tag or comment keeps everything read before it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/DocumentTree.h"
#include "html/HtmlBuffer.h"
#include "html/HtmlPropStack.h"
#include "html/HtmlSymbols.h"

namespace kf {

// The application's hooks; an empty one is skipped.
struct THtmlParserEvents {
    // An include directive (<!--#command name=value-->): a buffer to read in
    // its place, or null.
    std::function<std::unique_ptr<TBuffer>(const std::wstring& command, const std::vector<std::wstring>& params)>
        Include;
    std::function<void(const std::wstring& src, int loop)> Sound;
    std::function<void(const std::wstring& httpEq, const std::wstring& name, const std::wstring& content)> Meta;
    std::function<void(const std::wstring& rel, const std::wstring& rev, const std::wstring& href)> Link;
    std::function<void(const std::wstring& name, const std::wstring& contentType, const std::wstring& src,
                       const std::wstring& script)>
        Script;
    // An OBJECT: its attributes and PARAMs as name=value lines and the panel
    // made for it; true to keep the panel (its fallback content is then
    // skipped).
    std::function<bool(const std::vector<std::wstring>& attributes, const std::vector<std::wstring>& params,
                       TPanelObj& panel)>
        ObjectTag;
    // The text of a linked or imported style sheet by its address as
    // written; false when the application has none, and the sheet is read
    // from the file the address names (against DocumentFolder).
    std::function<bool(const std::wstring& src, std::string& bytes)> StreamRequest;
    // Parsing progress, 0 to 75 per cent.
    std::function<void(int percent)> Progress;
};

class THtmlParser {
public:
    // Buffer stays the caller's and must outlive the parser.
    explicit THtmlParser(TBuffer& buffer);
    ~THtmlParser();

    void ParseHTML(ThtDocument& document, THtmlParserEvents events = {});
    void ParseText(ThtDocument& document);
    // True when the document should be laid out in quirks mode; the buffer
    // position is left as it was.
    bool DetectQuirksMode();
    // The title with character references decoded and white space collapsed.
    std::wstring GetTitle();

    std::wstring Base, BaseTarget;
    // The viewer's page margins, in pixels, that BODY attributes override.
    int MarginWidth = 10;
    int MarginHeight = 5;

    // The tokenizer, for tests: after Start, each Next reads one symbol.
    void Start() { GetCh(); }
    void Next();
    Symbol Sy = Symbol::EofSy;
    TokenObj Token;
    TAttributeList Attributes;
    int HeadingLevel = 0;
    int TagIndex = 0;

private:
    // Character input
    wchar_t ReadChar();
    void GetCh();
    void CountProgress(int characters);
    void ReadPlainRun();
    wchar_t CommentChar();
    bool SkipMarkup();
    void SkipComment(wchar_t ch);
    void SkipServerBlock();
    void ReadInclude();
    void PopInclude();
    void SkipWhiteSpace();
    bool GetIdentifier(std::wstring& name);

    // Tokens
    void ReadTag();
    bool GetAttribute();
    std::wstring GetQuotedValue(bool keepLineEnds);
    std::wstring GetUnquotedValue();
    std::wstring GetEntity(int codePage);
    void GetText();
    int CodePage() { return Top().ElemCodePage; }

    // Parse set-up and the steps shared by the element procedures
    void InitializeParse(ThtDocument& document);
    void FinishParse();
    void PreScanDocument();
    void FinishSection();
    void NewSection();
    void EnsureSection();
    // A property stack over Styles whose root reads the main buffer's code page.
    void ResetPropStack(const TStyleList& styles);
    // The root takes Source's code page. Its char set stays the viewer's
    // unless Source's bytes fixed one (ISO-2022-JP): Unicode text, whether
    // marked, read as UTF-8 or handed over as text, names none, and the
    // fonts of a page that names none ask for no char set either, so that
    // GDI gives the faces the page names.
    void TakeRootEncoding(const TBuffer& source);
    // The element's values from the document's rules, its style attribute
    // and what it inherits; presentational attributes are added by the caller.
    TProperties& PushTag(std::wstring_view tag, const TAttributeList& attributes, std::wstring_view pseudo = {});
    TProperties& PushFrame(Symbol element);
    void PopTag(std::wstring_view tag) { PropStack->PopTag(tag); }
    void PopFrame(Symbol element);
    TProperties& Top() { return PropStack->Top(); }
    TPropsPtr TopPtr() { return PropStack->GetPropPtr(PropStack->Count() - 1); }
    void SetAlignment(const TAttributeList& attributes);
    void SetDirection(const TAttributeList& attributes);
    TBlock& OpenBlock(std::unique_ptr<TBlock> block);
    std::unique_ptr<TBlock> MakeBlock();
    void CloseBlock(TBlock& block);

    // Flow content (body, paragraphs, blocks, headings, rules)
    void DoBody(const TSymbolSet& termSet);
    void DoBodyTag();
    void DoP(const TSymbolSet& termSet);
    void DoBlockElement(Symbol symbol, const TSymbolSet& termSet);
    void DoDivision(Symbol symbol, const TSymbolSet& termSet);
    void DoForm(const TSymbolSet& termSet);
    void DoFieldset(const TSymbolSet& termSet);
    void DoLegend(const TSymbolSet& termSet);
    void DoCenter(const TSymbolSet& termSet);
    void DoHeading();
    void DoRule();

    // Lists
    void DoLists(Symbol symbol, const TSymbolSet& termSet);
    struct TListItemState {
        TBlockLI* Block = nullptr;
        TSection* Section = nullptr;
    };
    void DoListItem(TListItemState& item, const TSymbolSet& termSet, bool plain, wchar_t typeLetter, int itemNumber,
                    Symbol itemSymbol, Symbol listSymbol);

    // Inline content
    void DoTextAndInline();
    void DoFloatedInline(Symbol symbol, TAlignKind side);
    void DoText();
    // The token in the section under the top element's text-transform and
    // font-variant: small capitals switch the font at each case change.
    void AppendText(const TokenObj& token);
    void DoA();
    void OpenLink();
    void DoAEnd();
    void DoImage();
    void DoFormControl();
    void DoButton();
    void BreakAroundBlock(const TProperties& props);
    // Whether the current symbol is content, which starts the body.
    bool StartsContent();
    void StartBody(const TAttributeList& attributes);
    void AddFormControl();
    void DoSelectOptions(TOptionsFormControlObj& control);
    void DoTextArea(TTextAreaFormControlObj& control);
    void DoBr();
    void DoFont(Symbol symbol, bool inPre);
    void DoMap();
    void ReadMap();
    void DoPage();
    void SetNoBreak(bool value);
    TProperties& OpenInlineFrame(TProperties& props);
    void ChangeFont();
    // The charset a META or FONT names, for the text that follows; false when unknown.
    bool SetCharsetFromName(TProperties& props, std::wstring_view name);

    // Preformatted text
    struct TPreReader;
    void DoPre();

    // Tables
    friend class TTableReader;
    void DoTable();

    // Head elements, style sheets, scripts and objects
    void DoTitle();
    void DoBase();
    void DoMeta();
    struct TLinkTag {
        std::wstring Href, Rel, Rev;
        bool StyleSheet = false;  // a sheet for the screen
    };
    static TLinkTag ReadLinkTag(const TAttributeList& attributes);
    void DoLink();
    // The text up to EndTag, tags as text; from the character after the
    // current one, or from the current one when AtContent (the tag's ">"
    // is already read).
    std::wstring ReadRawBody(std::wstring_view endTag, bool atContent = false);
    void DoStyle();
    // The document's style elements and style sheet links, from the scan
    // before the parse; those the body start finds unread are read then
    // (Read: the rules are in the style list).
    struct TStyleElement {
        int Position;  // of the STYLE or LINK tag
        std::wstring Text;  // a STYLE's sheet
        std::wstring Href;  // a LINK's address
        bool Read = false;
    };
    std::vector<TStyleElement> StyleElements;
    // Marks the element of the tag at Position read; true when it was before.
    bool StyleElementRead(int position);
    void ReadLateSheets();
    void ReadSheetText(const std::wstring& text);
    // Folder is where the sheet's own @import addresses are resolved.
    void ReadStyleSheet(TBuffer& sheet, const std::wstring& linkPath, bool linked, const std::wstring& folder,
                        int depth);
    // The sheet at Href (relative to Folder) read into the style list.
    void ReadLinkedSheet(std::wstring href, const std::wstring& folder, int depth);
    // Where the document's relative addresses start: BASE HREF, else the
    // document file's folder.
    std::wstring DocumentFolder() const;
    void DoSound();
    void DoScript();
    void DoObject();

    TBuffer* Main;
    TBuffer* Buffer;
    // Buffers of include directives being read, innermost last.
    std::vector<std::unique_ptr<TBuffer>> IncludeStack;
    wchar_t Ch = 0;
    int LineEnd = 0;
    int SourcePosition = -1;
    int CharsRead = 0;
    int TitleStart = 0, TitleEnd = 0;
    bool TitleSeen = false;
    bool InComment = false;
    bool TextMode = false;
    bool PreScan = false;
    bool InLink = false;
    bool NoBreak = false;
    int BaseFontSize = 3;
    int TableLevel = 0;
    int ListLevel = 0;
    int Nesting = 0;
    int SheetsRead = 0;  // linked and imported sheets of this document
    bool BodyStarted = false;
    bool UseQuirksMode = false;

    THtmlParserEvents Events;
    ThtDocument* Document = nullptr;
    // Before a parse the stack stands on an empty style list, for the tokenizer.
    TStyleList NoStyles;
    std::unique_ptr<THtmlPropStack> PropStack;
    TCellBasic* CurrentCell = nullptr;
    std::unique_ptr<TSection> Section;
    TBodyBlock* BodyBlock = nullptr;
    // The link being read; null outside a link.
    std::shared_ptr<TUrlTarget> UrlTarget;
    ThtmlForm* CurrentForm = nullptr;
};

}  // namespace kf

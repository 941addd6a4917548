#pragma once
// A document the page HTML viewer shows: the tree the HTML parser builds,
// which the viewer lays out and paints, its title and its meta refresh, and
// its text as runs of words, some of them links, with line breaks where
// blocks end.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/DocumentTree.h"
#include "html/HtmlBuffer.h"
#include "html/PanelObj.h"
#include "html/ReadHTML.h"

namespace kf {

struct THtmlRun {
    std::wstring Text;  // collapsed white space; empty for a break
    std::wstring Href;  // the link target; empty for plain text
    bool Break = false;
};

struct TMetaRefresh {
    int Delay = 0;  // seconds
    std::wstring Url;
};

struct THtmlDocument {
    std::wstring Title;
    std::wstring Base;  // the href of its BASE element
    std::vector<THtmlRun> Runs;
    std::optional<TMetaRefresh> Refresh;
    std::unique_ptr<ThtDocument> Tree = std::make_unique<ThtDocument>();
};

// The outcome of a parse: on failure, what is wrong and the offset (in
// characters) where the parser found it.
struct THtmlParseResult {
    bool Ok = true;
    size_t ErrorOffset = 0;
    std::wstring Error;
};

// The largest document the viewer takes, in characters (for a document
// still in bytes, in bytes).
inline constexpr size_t kMaxHtmlLength = 4 * 1024 * 1024;

// What a parse starts from: the fonts, colours and margins of the viewer
// (none: the document's own), the owner's answers to the parser and its
// hooks for the document's panels; a meta element reaches Events.Meta
// before the document notes a refresh.
struct THtmlParseSettings {
    std::optional<TStyleDefaults> Defaults;
    THtmlParserEvents Events;
    // What the document's panels tell their owner.
    TPanelHooks Panels;
};

// Reads the document into Document. A tag or comment that is never closed
// ends the document with what came before it; a document over
// kMaxHtmlLength fails, leaving Document as it was.
THtmlParseResult ParseHtml(TBuffer& buffer, THtmlDocument& document, const THtmlParseSettings& settings = {});
THtmlParseResult ParseHtml(std::wstring_view text, THtmlDocument& document, const THtmlParseSettings& settings = {});

// A document of plain text: each line a run, each line end a break; the
// tree holds it as preformatted lines.
THtmlDocument PlainTextDocument(std::wstring_view text, const std::optional<TStyleDefaults>& defaults = {});

// The value of a meta refresh's content attribute ("5; url=next.htm");
// none when it does not start with a number.
std::optional<TMetaRefresh> ParseMetaRefresh(std::wstring_view content);

}  // namespace kf

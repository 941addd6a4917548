#pragma once
// The text form of a parsed document that the parser's table tests compare:
// one line per node, indented by depth. Text sections show their characters
// in quotes, with {tag} where the font changes to another element's values,
// {a URL}/{/a} where links start and end, and {br}, {img}, {ctl} for the
// marker characters. Given property names, each node and each font change
// also shows those computed values: [font-size=18 color=#ff0000].
#include <string>
#include <vector>

#include "html/DocumentTree.h"
#include "html/ReadHTML.h"

namespace kf::test {

using TShownProps = std::vector<TPropIndex>;

std::wstring DumpTree(const ThtDocument& document, const TShownProps& shown = {});

// The document parsed from Html, as DumpTree gives it, without the body
// block every document starts with.
std::wstring ParseAndDump(const std::wstring& html, const TShownProps& shown = {}, bool quirks = false);

}  // namespace kf::test

#pragma once
// The text form of a parsed document that the parser's table tests compare:
// one line per node, indented by depth. Text sections show their characters
// in quotes, with {tag} where the font changes to another element's frame,
// {a URL}/{/a} where links start and end, and {br}, {img}, {ctl} for the
// marker characters.
#include <string>

#include "html/HTMLSubs.h"
#include "html/ReadHTML.h"

namespace kf::test {

std::wstring DumpTree(const ThtDocument& document);

// The document parsed from Html, as DumpTree gives it, without the body
// block every document starts with.
std::wstring ParseAndDump(const std::wstring& html);

}  // namespace kf::test

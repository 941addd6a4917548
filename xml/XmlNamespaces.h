#pragma once
// What a reader that keeps to XML namespaces (the .NET configuration
// reader, MSXML) refuses of names that plain XML takes: an element or
// attribute whose prefix no "xmlns:" declaration in scope binds, a name of
// more than one colon or with an empty part, a declaration that binds a
// prefix to nothing or breaks the rules of the reserved "xml" and "xmlns"
// names, and two attributes of one element with one namespace and local
// name.
#include "xml/XmlDom.h"

#include <optional>
#include <string>

namespace kf::xml {

// The first such name of the tree of Root, Root's own included; none when
// the tree has none.
std::optional<std::wstring> FirstUnboundName(TXMLNode& root);

}  // namespace kf::xml

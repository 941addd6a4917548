#pragma once
// A small XPath subset: child and descendant steps over element and
// attribute names, "." and "..", and one predicate per step (a position,
// an attribute test or a child-text test).
#include "engine/core/EngineError.h"
#include "xml/XmlDom.h"

#include <string_view>

namespace kf::xml {

// A malformed expression.
class EXMLXPath : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// Raises EXMLXPath for an expression that is malformed or beyond the
// subset, as XPathSelectNodes would, with no document to run it on.
void CheckXPathExpression(std::wstring_view expression);

// The nodes that Expression selects from Node, in the order of the steps'
// selections (not sorted), each once; nothing for an empty expression.
XmlNodeList XPathSelectNodes(const XmlNode& node, std::wstring_view expression);

}  // namespace kf::xml

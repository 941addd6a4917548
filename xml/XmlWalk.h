#pragma once
// WalkTree of XmlDom.h: the links of the nodes and a list of the open ones
// instead of recursion, so that the depth of a tree costs heap, not stack.
#include <vector>

namespace kf::xml {

template <class TEnter, class TLeave>
void WalkTree(TXMLNode& root, TEnter enter, TLeave leave) {
    if (!enter(root, 0)) {
        leave(root);
        return;
    }
    std::vector<TXMLNode*> open{&root};
    TXMLNode* next = root.FirstChildNode();
    while (!open.empty()) {
        if (!next) {
            TXMLNode* done = open.back();
            open.pop_back();
            leave(*done);
            if (!open.empty()) next = done->NextNode();
            continue;
        }
        TXMLNode* child = next;
        const int depth = static_cast<int>(open.size());
        if (depth > kMaxXmlDepth) RaiseTooDeep();
        if (enter(*child, depth)) {
            open.push_back(child);
            next = child->FirstChildNode();
        } else {
            leave(*child);
            next = child->NextNode();
        }
    }
}

}  // namespace kf::xml

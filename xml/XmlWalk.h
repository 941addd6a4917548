#pragma once
// WalkTree of XmlDom.h: an explicit stack instead of recursion, so that the
// depth of a tree costs heap, not stack.
#include <utility>
#include <vector>

namespace kf::xml {

template <class TEnter, class TLeave>
void WalkTree(const XmlNode& root, TEnter enter, TLeave leave) {
    if (!enter(root, 0)) {
        leave(root);
        return;
    }
    std::vector<std::pair<XmlNode, size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const std::vector<XmlNode>& children = node->Children();
        if (next >= children.size()) {
            XmlNode done = std::move(node);
            stack.pop_back();
            leave(done);
            continue;
        }
        XmlNode child = children[next++];
        const int depth = static_cast<int>(stack.size());
        if (depth > kMaxXmlDepth) RaiseTooDeep();
        if (enter(child, depth))
            stack.emplace_back(std::move(child), 0);
        else
            leave(child);
    }
}

}  // namespace kf::xml

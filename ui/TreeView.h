#pragma once
// Tree views: nodes with a text and image indexes, shown in a tree-view
// window. Form files carry the nodes as the defined property "NodeData"
// of Items (UTF-16 texts) or, from older files, "Data" (8-bit texts): a
// 32-bit count of top nodes, then each node as a 32-bit record size and
// the record (image, selected, state and overlay indexes, a 32-bit data
// value, the 32-bit count of its children, the text's length as one byte
// and the text), followed by its children.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/WinControl.h"

namespace kf {

class TImageList;
class TTreeView;

struct TTreeNode {
    std::wstring Text;
    int ImageIndex = -1, SelectedIndex = -1, StateIndex = -1, OverlayIndex = -1;
    intptr_t Data = 0;
    // Shows an expand button before its children are added.
    bool HasChildren = false;
    TTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> Children;
    HTREEITEM Item = nullptr;  // its item while the window exists
};

class TTreeNodes : public TPersistent {
    KF_CLASS_INFO
public:
    explicit TTreeNodes(TTreeView& owner) : owner_(owner) {}
    int Count() const { return static_cast<int>(roots_.size()); }
    TTreeNode& Root(int index) const { return *roots_.at(static_cast<size_t>(index)); }
    // Parent null: a top node.
    TTreeNode& AddChild(TTreeNode* parent, const std::wstring& text);
    // Removes Node with its subtree; a selection inside it is dropped.
    void Delete(TTreeNode& node);
    void Clear();
    // Moves Node with its subtree among the children of Parent (the top
    // nodes for null), before the child Before (last for null). Parent
    // must lie outside the subtree.
    void Move(TTreeNode& node, TTreeNode* parent, const TTreeNode* before);
    // Copies the nodes of another tree with their subtrees.
    void Assign(const TPersistent& source) override;
    // Reads the stream form described above; raises EReadError for damaged data.
    void ReadData(std::span<const uint8_t> data, bool wide);
    const std::vector<std::unique_ptr<TTreeNode>>& Roots() const { return roots_; }

private:
    friend class TTreeView;
    TTreeView& owner_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
};

inline constexpr TTypeInfo TypeTVChangedEvent = MethodType(L"TTVChangedEvent");
inline constexpr TTypeInfo TypeTVExpandingEvent = MethodType(L"TTVExpandingEvent");
inline constexpr TTypeInfo TypeTVExpandedEvent = MethodType(L"TTVExpandedEvent");
using TTVChangedEvent = TEvent<TypeTVChangedEvent, TObject*, TTreeNode*>;
// Sender, the node, AllowExpansion (or AllowCollapse): false keeps it as it is.
using TTVExpandingEvent = TEvent<TypeTVExpandingEvent, TObject*, TTreeNode*, bool&>;
using TTVExpandedEvent = TEvent<TypeTVExpandedEvent, TObject*, TTreeNode*>;

class TTreeView : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TTreeView(TComponent* owner);
    TTreeNodes& Items() { return items_; }
    // The selected node, or null; selecting raises OnChange.
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    void SetNodeText(TTreeNode& node, const std::wstring& text);
    // The node's image and selected image.
    void SetNodeImage(TTreeNode& node, int index);
    // Whether the node shows an expand button before its children are added.
    void SetNodeHasChildren(TTreeNode& node, bool hasChildren);
    // The images of the nodes (not owned); null for none.
    void SetImages(TImageList* images);
    // Every node shown with its subtree open.
    void FullExpand();
    // Shows the node's children (not theirs).
    void Expand(TTreeNode& node);
    // The node's texts from its top node down, joined by Separator.
    static std::wstring NodePath(const TTreeNode& node, wchar_t separator);
    // The screen rectangle of the node's text; empty while it is not shown.
    RECT NodeTextRect(const TTreeNode& node);
    // Whether the client point lies on the node's icon.
    bool HitsNodeIcon(const TTreeNode& node, int x, int y);
    TTVChangedEvent OnChange;
    // The tree's own drag of a node (DragMode manual) raises OnStartDrag,
    // the node selected.
    // Told before a node opens or closes (which they may refuse) and after.
    TTVExpandingEvent OnExpanding, OnCollapsing;
    TTVExpandedEvent OnExpanded, OnCollapsed;
    // Asked, when the window wants a node's image (selected image), to set
    // its ImageIndex (SelectedIndex); once per request.
    TTVChangedEvent OnGetImageIndex, OnGetSelectedIndex;
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool show);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool show);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool show);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool hide);
    // The indentation of child nodes, in pixels.
    int Indent() const;
    void SetIndent(int indent);
    // Adds Node's item (and its children's) to the window, at its place
    // among its siblings.
    void InsertItem(TTreeNode& node);
    // Orders the children of Parent (the top nodes for null) by Less, in
    // the window too.
    void SortChildren(TTreeNode* parent, const std::function<bool(const TTreeNode&, const TTreeNode&)>& less);
    // Whether Node lies in the subtree of Ancestor (Node itself included).
    static bool IsInSubtree(const TTreeNode* node, const TTreeNode& ancestor);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs before Node and its subtree are removed.
    virtual void NodeDeleting(TTreeNode& node) {}
    // Bring the node's image (selected image) up to date before the window
    // is answered with it; they tell OnGetImageIndex (OnGetSelectedIndex).
    virtual void GetImageIndex(TTreeNode& node) { OnGetImageIndex(this, &node); }
    virtual void GetSelectedIndex(TTreeNode& node) { OnGetSelectedIndex(this, &node); }
    // Hands the fields of Item's mask to the node's window item, while it has one.
    void UpdateNodeItem(const TTreeNode& node, TVITEMW item);

private:
    TTreeNodes* ItemsObject() const { return const_cast<TTreeNodes*>(&items_); }
    friend struct TreeViewProps;
    friend class TTreeNodes;
    // A node opening or closing (TVN_ITEMEXPANDING, TVN_ITEMEXPANDED); the
    // answer to the first.
    LRESULT Expansion(const NMTREEVIEWW& notice);
    void GetDisplayInfo(TVITEMW& item);

    TTreeNodes items_{*this};
    TTreeNode* selected_ = nullptr;
    TImageList* images_ = nullptr;
    bool showLines_ = true, showRoot_ = true, showButtons_ = true, readOnly_ = false, hideSelection_ = true;
    int indent_ = 19;
};

}  // namespace kf

#include "dialogs/FeaturePopup.h"

#include "engine/core/MessageTable.h"
#include "engine/records/ComponentTable.h"
#include "ui/GdiObject.h"
#include "ui/ImageList.h"
#include "ui/Menus.h"
#include "ui/TreeView.h"

namespace kf {

namespace {

constexpr int kLeftOutImage = 0, kSelectedImage = 1;

// A 32 by 16 image with its mask: a red cross for a feature left out
// (image 0), a drive for a selected one (image 1). Shape draws in colour
// (Mask false) and in black on the white mask (Mask true).
void AddGlyph(TImageList& images, void (*shape)(HDC dc, bool mask)) {
    constexpr int kWidth = 32, kHeight = 16;
    TScreenDC screen;
    TMemoryDC dc;
    TGdiObject<HBITMAP> color(CreateCompatibleBitmap(screen.Get(), kWidth, kHeight));
    TGdiObject<HBITMAP> mask(CreateBitmap(kWidth, kHeight, 1, 1, nullptr));
    const RECT all{0, 0, kWidth, kHeight};
    {
        TSelectObject selected(dc.Get(), mask.Get());
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        shape(dc.Get(), true);
    }
    {
        TSelectObject selected(dc.Get(), color.Get());
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        shape(dc.Get(), false);
    }
    images.AddMasked(color.Get(), mask.Get());
}

void DrawDrive(HDC dc, bool mask) {
    TGdiObject<HBRUSH> body(CreateSolidBrush(mask ? RGB(0, 0, 0) : RGB(192, 192, 192)));
    TGdiObject<HPEN> edge(CreatePen(PS_SOLID, 1, mask ? RGB(0, 0, 0) : RGB(64, 64, 64)));
    TSelectObject brush(dc, body.Get()), pen(dc, edge.Get());
    Rectangle(dc, 1, 4, 15, 12);
    if (!mask) SetPixel(dc, 12, 9, RGB(0, 192, 0)), SetPixel(dc, 11, 9, RGB(0, 192, 0));
}

void DrawCross(HDC dc, bool mask) {
    TGdiObject<HPEN> line(CreatePen(PS_SOLID, 2, mask ? RGB(0, 0, 0) : RGB(208, 0, 0)));
    TSelectObject pen(dc, line.Get());
    MoveToEx(dc, 3, 3, nullptr), LineTo(dc, 13, 13);
    MoveToEx(dc, 13, 3, nullptr), LineTo(dc, 3, 13);
}

// The menu: its items record the choice made.
class TFeatureMenu : public TComponent {
public:
    TFeatureMenu() : TComponent(nullptr), popup_(new TPopupMenu(this)) {
        AddItem(MessageText(kMsgComponentInstalledLocal), TNotifyEvent::Bind<&TFeatureMenu::InstallComponentOnly1Click>(this));
        AddItem(MessageText(kMsgComponentEntireFeatureLocal),
                TNotifyEvent::Bind<&TFeatureMenu::InstallComponentwithSubComponents1Click>(this));
        AddItem(L"-", {});
        AddItem(MessageText(kMsgComponentUnavailable),
                TNotifyEvent::Bind<&TFeatureMenu::DoNotInstallComponentorSubComponents1Click>(this));
        // Two choices the menu keeps hidden: the feature alone left out, and
        // the feature with its sub-features left out.
        AddItem(L"Do Not Install Component &Only", TNotifyEvent::Bind<&TFeatureMenu::DoNotInstallComponentOnly1Click>(this),
                false);
        AddItem(L"Do &Not Install Component or Sub Components",
                TNotifyEvent::Bind<&TFeatureMenu::DoNotInstallComponentorSubComponents1Click>(this), false);
    }

    std::optional<TFeatureChoice> Show(TTreeView& tree, POINT screen) {
        choice_.reset();
        popup_->Popup(screen.x, screen.y, tree.Handle());
        return choice_;
    }

    void InstallComponentOnly1Click(TObject*) { choice_ = TFeatureChoice::InstallOnly; }
    void InstallComponentwithSubComponents1Click(TObject*) { choice_ = TFeatureChoice::InstallWithSubFeatures; }
    void DoNotInstallComponentorSubComponents1Click(TObject*) { choice_ = TFeatureChoice::Unavailable; }
    void DoNotInstallComponentOnly1Click(TObject*) { choice_ = TFeatureChoice::LeaveOutOnly; }

private:
    void AddItem(const std::wstring& caption, TNotifyEvent onClick, bool visible = true) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        item->OnClick = onClick;
        item->Visible = visible;
        popup_->Items().Add(item);
    }

    TPopupMenu* popup_;
    std::optional<TFeatureChoice> choice_;
};

TFeatureMenuShow& MenuShow() {
    static TFeatureMenuShow show;
    return show;
}

std::optional<TFeatureChoice> ShowRealMenu(TTreeView& tree, POINT screen) {
    static TFeatureMenu menu;
    return menu.Show(tree, screen);
}

bool HasFeature(const TTreeNode& node) {
    return node.Data > 0 && static_cast<size_t>(node.Data) <= Components().Names.size();
}

bool IsChoiceLocked(const TTreeNode& node) {
    return HasFeature(node) &&
           Components().IsComponentChoiceLockedUp(Components().Names[static_cast<size_t>(node.Data) - 1]);
}

}  // namespace

bool CanChooseFeature(const TTreeNode& node) { return HasFeature(node) && !IsChoiceLocked(node); }

TImageList& FeatureImages() {
    static TImageList images(nullptr);
    if (images.Count() == 0) {
        images.SetWidth(32);
        images.SetHeight(16);
        AddGlyph(images, &DrawCross);
        AddGlyph(images, &DrawDrive);
    }
    return images;
}

void SetFeatureNodeState(TTreeView& tree, TTreeNode& node, bool recurse, bool selected) {
    if (HasFeature(node)) {
        Components().SetComponentStateAt(static_cast<size_t>(node.Data) - 1, selected);
        tree.SetNodeImage(node, selected ? kSelectedImage : kLeftOutImage);
    }
    if (!recurse) return;
    for (const auto& child : node.Children)
        if (!IsChoiceLocked(*child)) SetFeatureNodeState(tree, *child, true, selected);
}

void ApplyFeatureChoice(TTreeView& tree, TTreeNode& node, TFeatureChoice choice) {
    bool install = choice == TFeatureChoice::InstallOnly || choice == TFeatureChoice::InstallWithSubFeatures;
    bool recurse = choice == TFeatureChoice::InstallWithSubFeatures || choice == TFeatureChoice::Unavailable;
    SetFeatureNodeState(tree, node, recurse, install);
    if (install)
        for (TTreeNode* parent = node.Parent; parent; parent = parent->Parent) SetFeatureNodeState(tree, *parent, false, true);
    if (tree.HandleAllocated()) ::InvalidateRect(tree.Handle(), nullptr, TRUE);
}

TFeatureMenuShow SetFeatureMenuShow(TFeatureMenuShow show) {
    TFeatureMenuShow previous = std::move(MenuShow());
    MenuShow() = std::move(show);
    return previous;
}

void OpenFeatureMenu(TTreeView& tree, TTreeNode& node, POINT screen) {
    std::optional<TFeatureChoice> choice = MenuShow() ? MenuShow()(tree, screen) : ShowRealMenu(tree, screen);
    if (choice) ApplyFeatureChoice(tree, node, *choice);
}

}  // namespace kf

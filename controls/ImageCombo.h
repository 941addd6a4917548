#pragma once
// The owner-drawn combo box of the shell combo: each entry is an object with
// an image from an image list, an optional overlay, an indentation level and
// a text. The entries belong to the combo and are freed when they leave it,
// whether one is deleted, all are cleared or the window goes.
#include <windows.h>

#include <memory>
#include <string>

#include "ui/ImageList.h"
#include "ui/ListControls.h"

namespace kf {

class TPTCustomImageCombo;

inline constexpr TTypeInfo TypeDeleteItemDataEvent = MethodType(L"TPTDeleteItemDataEvent");
// Sender, the item data of the entry being deleted.
using TPTDeleteItemDataEvent = TEvent<TypeDeleteItemDataEvent, TObject*, ULONG_PTR>;

// Adds the end of a choice in the drop-down and the deletion of entries with
// item data to the combo box.
class TPTCustomCombobox : public TComboBox {
    KF_CLASS_INFO
public:
    using TComboBox::TComboBox;
    // The item height follows the font and the images.
    bool AutoItemHeight = false;
    TPTDeleteItemDataEvent OnDeleteItemData;
    TNotifyEvent OnSelEndCancel, OnSelEndOk;

protected:
    virtual void DoDeleteItemData(ULONG_PTR data) { OnDeleteItemData(this, data); }
    virtual void DoSelEndCancel() { OnSelEndCancel(this); }
    virtual void DoSelEndOk() { OnSelEndOk(this); }
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// One entry. Setting its image, overlay or text repaints the combo.
class TPTImageComboItem : public TObject {
public:
    explicit TPTImageComboItem(TPTCustomImageCombo& owner) : owner_(owner) {}
    TPTCustomImageCombo& Owner() const { return owner_; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // -1 for none; 0 is the image list's first overlay.
    int OverlayIndex() const { return overlayIndex_; }
    void SetOverlayIndex(int index);
    const std::wstring& Text() const { return text_; }
    void SetText(const std::wstring& text);

    // The entry's position when it was added.
    int Index = -1;
    int Indent = 0;
    std::unique_ptr<TObject> Data;

private:
    void Changed();

    TPTCustomImageCombo& owner_;
    int imageIndex_ = -1, overlayIndex_ = -1;
    std::wstring text_;
};

inline constexpr TTypeInfo TypeDeleteImageComboItemEvent = MethodType(L"TPTDeleteImageComboItemEvent");
// Sender, the entry about to be freed.
using TPTDeleteImageComboItemEvent = TEvent<TypeDeleteImageComboItemEvent, TObject*, TPTImageComboItem*>;
inline constexpr TTypeInfo TypePrepareImageComboItemEvent = MethodType(L"TPTPrepareImageComboItemEvent");
// Sender, the entry about to be drawn.
using TPTPrepareImageComboItemEvent = TEvent<TypePrepareImageComboItemEvent, TObject*, TPTImageComboItem*>;

class TPTCustomImageCombo : public TPTCustomCombobox {
    KF_CLASS_INFO
public:
    explicit TPTCustomImageCombo(TComponent* owner);
    ~TPTCustomImageCombo() override;
    TImageList* Images() const { return images_; }
    // Not owned; the item height follows it.
    void SetImages(TImageList* images);
    int IndentPixels() const { return indentPixels_; }
    void SetIndentPixels(int pixels);

    // Adds an entry with an empty string in the window.
    TPTImageComboItem* AddItem(const std::wstring& text, int imageIndex, int indent);
    // Null for an entry without an object; raises EInvalidOperation for an
    // object of another class.
    TPTImageComboItem* ImageComboItem(int index) const;
    // The font's height plus 2, or the images' height when that is more.
    void AdjustItemHeight(HFONT font);
    void ChangeItemHeight(int height);

    TPTDeleteImageComboItemEvent OnDeleteItem;
    TPTPrepareImageComboItemEvent OnPrepareItem;

protected:
    virtual void FontChanged(HFONT font);
    // Lets the entry be filled in before it is drawn.
    virtual void PrepareItem(TPTImageComboItem& item) { OnPrepareItem(this, &item); }
    // State holds ODS_* flags; ODS_COMBOBOXEDIT draws the closed box's
    // field, without indentation.
    virtual void DrawItem(HDC dc, int index, const RECT& rect, UINT state);
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Notification(TComponent* component, TOperation operation) override;
    void DoDeleteItemData(ULONG_PTR data) override;

private:
    void DrawItemMessage(const DRAWITEMSTRUCT& item);
    void DrawItemImage(HDC dc, const TPTImageComboItem& item, int x, const RECT& rect);
    void EraseBackground(HDC dc);

    TImageList* images_ = nullptr;
    int indentPixels_ = 12;
    bool inFontChange_ = false;
};

}  // namespace kf

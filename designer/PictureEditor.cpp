#include "designer/PictureEditor.h"

#include "engine/platform/FileBrowse.h"
#include "ui/FormButtonText.h"
#include "ui/Shapes.h"
#include "ui/SmallFormFrame.h"

namespace kf {

namespace {

constexpr TSmallFormFrame PictureEditorFrame{
    L"frmPicture", L"TfrmPicture", L"Picture Editor", 338, 251, L"", L"poScreenCenter"};
constexpr wchar_t PictureEditorImage[] = LR"(  object pnlImage: TPanel
    Left = 8
    Top = 8
    Width = 237
    Height = 237
    BevelOuter = bvNone
    BorderStyle = bsSingle
    BorderWidth = 5
    Color = clWindow
    TabOrder = 0
    object pntImage: TPaintBox
      Left = 5
      Top = 5
      Width = 223
      Height = 223
      Align = alClient
      OnPaint = pntImagePaint
    end
  end
)";
constexpr TFormButton PictureEditorButtons[] = {
    {.Name = L"btnLoad", .Caption = L"&Load...", .Left = 256, .Top = 8, .Width = 77, .OnClick = L"btnLoadClick"},
    {.Name = L"btnSave", .Caption = L"&Save...", .Left = 256, .Top = 40, .Width = 77, .OnClick = L"btnSaveClick"},
    {.Name = L"btnClear", .Caption = L"&Clear", .Left = 256, .Top = 72, .Width = 77, .OnClick = L"btnClearClick"},
    {.Name = L"btnOK", .Caption = L"OK", .Left = 256, .Top = 188, .Width = 75, .ModalResult = 1, .Default = true},
    {.Name = L"btnCancel", .Caption = L"Cancel", .Left = 256, .Top = 220, .Width = 75, .ModalResult = 2,
     .Cancel = true},
};

// Pairs of a description and its patterns for the registered formats.
constexpr wchar_t PictureFilter[] =
    L"All pictures (*.bmp;*.ico;*.png;*.jpg;*.jpeg)|*.bmp;*.ico;*.png;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    L"Icons (*.ico)|*.ico|PNG images (*.png)|*.png|JPEG images (*.jpg;*.jpeg)|*.jpg;*.jpeg";

}  // namespace

RECT FittedPictureRect(SIZE picture, SIZE box) {
    SIZE shown = picture;
    if (picture.cx > box.cx || picture.cy > box.cy) {
        if (picture.cx > picture.cy) shown = {box.cx, picture.cy * box.cx / picture.cx};
        else shown = {picture.cx * box.cy / picture.cy, box.cy};
    }
    LONG left = (box.cx - shown.cx) / 2, top = (box.cy - shown.cy) / 2;
    return {left, top, left + shown.cx, top + shown.cy};
}

const TClassInfo& TfrmPicture::StaticClassInfo() {
    using F = TfrmPicture;
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &F::btnLoadClick>(L"btnLoadClick"),
        PublishedMethod<TNotifyEvent, &F::btnSaveClick>(L"btnSaveClick"),
        PublishedMethod<TNotifyEvent, &F::btnClearClick>(L"btnClearClick"),
        PublishedMethod<TNotifyEvent, &F::pntImagePaint>(L"pntImagePaint"),
    };
    static const TClassInfo info{L"TfrmPicture", &TForm::StaticClassInfo(), nullptr, {}, {}, methods};
    return info;
}

TfrmPicture::TfrmPicture() {
    LoadText(SmallFormFrameText(PictureEditorFrame) + PictureEditorImage + FormButtonsText(PictureEditorButtons, 1, 1) +
             L"end\n");
}

void TfrmPicture::Repaint() { Part<TControl>(L"pntImage").Invalidate(); }

// A file the picture classes cannot read raises, and the picture stays.
void TfrmPicture::btnLoadClick(TObject*) {
    TFileBrowse request;
    request.Filter = PictureFilter;
    std::wstring path;
    if (!BrowseForFile(request, Handle(), path)) return;
    TPicture loaded;
    loaded.LoadFromFile(path);
    picture_.Assign(loaded);
    Repaint();
}

void TfrmPicture::btnSaveClick(TObject*) {
    TGraphic* graphic = picture_.Graphic();
    if (!graphic || graphic->Empty()) return;
    TFileBrowse request;
    request.Save = true;
    request.Filter = PictureFilter;
    std::wstring path;
    if (BrowseForFile(request, Handle(), path)) graphic->SaveToFile(path);
}

void TfrmPicture::btnClearClick(TObject*) {
    picture_.SetGraphic(nullptr);
    Repaint();
}

void TfrmPicture::pntImagePaint(TObject* sender) {
    TGraphic* graphic = picture_.Graphic();
    auto& box = static_cast<TPaintBox&>(*sender);
    if (!graphic || graphic->Empty() || !box.Canvas()) return;
    RECT r = FittedPictureRect({graphic->Width(), graphic->Height()}, {box.Width(), box.Height()});
    box.Canvas()->StretchDraw(r, *graphic);
}

// A picture property takes the form's picture; a graphic property the
// form's graphic, of the class it holds.
bool TPicturePropertyEditor::Execute() {
    TObject* edited = Property().AsObject();
    auto* picture = dynamic_cast<TPicture*>(edited);
    auto* graphic = dynamic_cast<TGraphic*>(edited);
    if (!picture && !graphic) throw EInvalidCast();
    TfrmPicture form;
    if (picture) form.Picture().Assign(*picture);
    else if (!graphic->Empty()) form.Picture().Assign(*graphic);
    if (form.ShowModal() != 1) return false;
    if (picture) picture->Assign(form.Picture());
    else if (TGraphic* chosen = form.Picture().Graphic()) AssignObject(Property(), *chosen);
    return true;
}

}  // namespace kf

#include "ui/StdClasses.h"

#include "ui/Actions.h"
#include "ui/Buttons.h"
#include "ui/ClassRegistry.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/Icon.h"
#include "ui/ImageList.h"
#include "ui/JpegImage.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/Menus.h"
#include "ui/PageControl.h"
#include "ui/Panels.h"
#include "ui/PngImage.h"
#include "ui/Shapes.h"
#include "ui/Splitter.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"

namespace kf {

void RegisterStandardClasses() {
    RegisterClasses({
        &TForm::StaticClassInfo(),          &TLabel::StaticClassInfo(),          &TEdit::StaticClassInfo(),
        &TMemo::StaticClassInfo(),          &TButton::StaticClassInfo(),         &TCheckBox::StaticClassInfo(),
        &TRadioButton::StaticClassInfo(),   &TListBox::StaticClassInfo(),        &TComboBox::StaticClassInfo(),
        &TGroupBox::StaticClassInfo(),      &TRadioGroup::StaticClassInfo(),     &TPanel::StaticClassInfo(),
        &TBitBtn::StaticClassInfo(),        &TSpeedButton::StaticClassInfo(),    &TMaskEdit::StaticClassInfo(),
        &TImage::StaticClassInfo(),         &TPaintBox::StaticClassInfo(),         &TShape::StaticClassInfo(),          &TBevel::StaticClassInfo(),
        &TStaticText::StaticClassInfo(),    &TGauge::StaticClassInfo(),          &TPageControl::StaticClassInfo(),
        &TTabSheet::StaticClassInfo(),      &TTabControl::StaticClassInfo(),    &TRichEdit::StaticClassInfo(),       &TTrackBar::StaticClassInfo(),
        &TProgressBar::StaticClassInfo(),   &TUpDown::StaticClassInfo(),         &TAnimate::StaticClassInfo(),
        &TCheckListBox::StaticClassInfo(),  &TTreeView::StaticClassInfo(),       &TListView::StaticClassInfo(),
        &TFileListBox::StaticClassInfo(),   &TDirectoryListBox::StaticClassInfo(), &TDriveComboBox::StaticClassInfo(),
        &TFilterComboBox::StaticClassInfo(), &TTimer::StaticClassInfo(),         &TImageList::StaticClassInfo(),
        &TSplitter::StaticClassInfo(),      &TMainMenu::StaticClassInfo(),      &TPopupMenu::StaticClassInfo(),      &TMenuItem::StaticClassInfo(),
        &TActionList::StaticClassInfo(),    &TAction::StaticClassInfo(),
    });
    RegisterGraphicClass(L"TBitmap", L"bmp", &CreateGraphic<TBitmap>);
    RegisterGraphicClass(L"TIcon", L"ico", &CreateGraphic<TIcon>);
    RegisterGraphicClass(L"TPngImage", L"png", &CreateGraphic<TPngImage>);
    RegisterGraphicClass(L"TJPEGImage", L"jpg;jpeg", &CreateGraphic<TJPEGImage>);
}

}  // namespace kf

#include "dialogs/LanguageDialog.h"

#include "dialogs/SmallDialog.h"
#include "engine/core/MessageTable.h"
#include "engine/platform/Platform.h"
#include "ui/Label.h"
#include "ui/ListControls.h"
#include "ui/Shapes.h"

namespace kf {

namespace {

constexpr TSmallFormFrame kLanguageFrame{
    L"SetLanguage", L"TSetLanguage", L"Select Setup Language",
    350, 127, L"clBtnFace", L"poScreenCenter"};
constexpr TClosingButtons kLanguageButtons{90, 1};
constexpr wchar_t kLanguageChildren[] = LR"(  object Image1: TImage
    Left = 12
    Top = 12
    Width = 32
    Height = 32
  end
  object Image2: TImage
    Left = 12
    Top = 12
    Width = 32
    Height = 32
  end
  object Label1: TLabel
    Left = 56
    Top = 14
    Width = 282
    Height = 26
    AutoSize = False
    Caption = 'Please select the language to use during the installation:'
    WordWrap = True
  end
  object LangCombo: TComboBox
    Left = 56
    Top = 50
    Width = 282
    Height = 21
    Style = csDropDownList
    TabOrder = 0
  end
)";

// The newer picture from Windows XP on, the older one before.
bool IsXpOrLater() {
    TWindowsVersion version = GetWindowsVersion();
    return version.major > 5 || (version.major == 5 && version.minor != 0);
}

constexpr TMessageCaption kCaptions[] = {
    {L"", kMsgSelectLanguageCaption},
    {L"Label1", kMsgSelectLanguagePrompt},
    {L"BitBtn1", kMsgOK},
    {L"BitBtn2", kMsgCancel},
};

}  // namespace

bool ShowLanguageDialog(const std::vector<std::wstring>& names, size_t& selected) {
    TSmallDialog form(SmallFormText(kLanguageFrame, kLanguageChildren, kLanguageButtons));
    const bool newer = IsXpOrLater();
    form.Child<TImage>(L"Image1").SetVisible(newer);
    form.Child<TImage>(L"Image2").SetVisible(!newer);
    form.ApplyMessageTexts(kCaptions);
    auto& combo = form.Child<TComboBox>(L"LangCombo");
    for (const std::wstring& name : names) combo.Items().Add(name);
    combo.SetItemIndex(static_cast<int>(selected));
    if (form.ShowModal(nullptr) != 1) return false;
    const int chosen = combo.ItemIndex();
    if (chosen >= 0) selected = static_cast<size_t>(chosen);
    return true;
}

}  // namespace kf

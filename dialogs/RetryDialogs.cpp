#include "dialogs/RetryDialogs.h"

#include "dialogs/SmallDialog.h"
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/ThreadProgress.h"
#include "ui/Edit.h"

namespace kf {

namespace {

constexpr TSmallFormFrame kRetryDownloadFrame{
    L"zovProxyEx", L"TzovProxyEx", L"Retry Download?",
    435, 207, L"clWhite", L"poOwnerFormCenter"};
constexpr TClosingButtons kRetryDownloadButtons{172, 2};
constexpr wchar_t kRetryDownloadChildren[] = LR"(  object Image3: TImage
    Left = 12
    Top = 12
    Width = 24
    Height = 24
  end
  object Label1: TLabel
    Left = 48
    Top = 12
    Width = 375
    Height = 28
    AutoSize = False
    Caption = 'Downloading of installation data from the web has failed. Please make sure you are connected to the Internet.'
    WordWrap = True
  end
  object Label2: TLabel
    Left = 48
    Top = 48
    Width = 375
    Height = 13
    Caption = 'Would you like to:'
  end
  object Resume: TRadioButton
    Left = 60
    Top = 68
    Width = 363
    Height = 17
    Caption = 'Try to &resume the broken download?'
    Enabled = False
    TabOrder = 0
  end
  object NewCopy: TRadioButton
    Left = 60
    Top = 90
    Width = 363
    Height = 17
    Caption = 'Download a &new copy of the data instead?'
    Checked = True
    TabOrder = 1
  end
)";

constexpr TSmallFormFrame kProxyFrame{
    L"zovProxy", L"TzovProxy", L"Retry Download?",
    310, 290, L"clWhite", L"poOwnerFormCenter"};
constexpr TClosingButtons kProxyButtons{254, 1, L"&Yes", L"&No", 6, 7};
constexpr wchar_t kProxyChildren[] = LR"(  object Image1: TImage
    Left = 12
    Top = 12
    Width = 24
    Height = 24
  end
  object Label1: TLabel
    Left = 48
    Top = 12
    Width = 250
    Height = 28
    AutoSize = False
    Caption = 'Downloading of installation data from the web has failed. Would you like to try again?'
    WordWrap = True
  end
  object GroupBox1: TGroupBox
    Left = 12
    Top = 50
    Width = 286
    Height = 140
    Caption = ' Proxy Information (optional) '
    TabOrder = 0
    object Label2: TLabel
      Left = 12
      Top = 24
      Width = 90
      Height = 13
      Caption = 'Proxy &Server:'
      FocusControl = Server
    end
    object Server: TEdit
      Left = 110
      Top = 20
      Width = 164
      Height = 21
      TabOrder = 0
    end
    object Label3: TLabel
      Left = 12
      Top = 52
      Width = 90
      Height = 13
      Caption = 'Proxy &Port:'
      FocusControl = Port
    end
    object Port: TEdit
      Left = 110
      Top = 48
      Width = 60
      Height = 21
      TabOrder = 1
    end
    object Label5: TLabel
      Left = 12
      Top = 80
      Width = 90
      Height = 13
      Caption = 'Proxy &User:'
      FocusControl = User
    end
    object User: TEdit
      Left = 110
      Top = 76
      Width = 164
      Height = 21
      TabOrder = 2
    end
    object Label6: TLabel
      Left = 12
      Top = 108
      Width = 90
      Height = 13
      Caption = 'Proxy Pass&word:'
      FocusControl = Password
    end
    object Password: TEdit
      Left = 110
      Top = 104
      Width = 164
      Height = 21
      PasswordChar = '*'
      TabOrder = 3
    end
  end
  object Image2: TImage
    Left = 12
    Top = 200
    Width = 17
    Height = 17
  end
  object Label4: TLabel
    Left = 36
    Top = 200
    Width = 262
    Height = 40
    AutoSize = False
    Caption = 'If you choose No, setup will exit. However, you will be able to resume your download from where it left off when you re-run setup.'
    WordWrap = True
  end
)";

constexpr TSmallFormFrame kRetryExtractionFrame{
    L"zovExtract", L"TzovExtract", L"Retry Extraction?",
    354, 200, L"clWhite", L"poOwnerFormCenter"};
constexpr TClosingButtons kRetryExtractionButtons{164, 2};
constexpr wchar_t kRetryExtractionChildren[] = LR"(  object Image1: TImage
    Left = 12
    Top = 12
    Width = 24
    Height = 24
  end
  object Label1: TLabel
    Left = 48
    Top = 12
    Width = 294
    Height = 28
    AutoSize = False
    Caption = 'Extraction of installation data downloaded from the web has failed. What would you like to do?'
    WordWrap = True
  end
  object Download: TRadioButton
    Left = 60
    Top = 52
    Width = 282
    Height = 17
    Caption = '&Download a fresh copy of the installation data.'
    Checked = True
    TabOrder = 0
  end
  object Extract: TRadioButton
    Left = 60
    Top = 74
    Width = 282
    Height = 17
    Caption = 'Try to &extract the existing download data again.'
    TabOrder = 1
  end
  object Image2: TImage
    Left = 48
    Top = 108
    Width = 17
    Height = 17
  end
  object Label4: TLabel
    Left = 72
    Top = 108
    Width = 270
    Height = 40
    AutoSize = False
    Caption = 'If you choose Cancel, setup will exit. Your existing download data will be preserved.'
    WordWrap = True
  end
)";

constexpr TMessageCaption kRetryDownloadCaptions[] = {
    {L"", kMsgRetryDownloadCaption}, {L"Label1", kMsgDownloadFailedCheckConnection},
    {L"Label2", kMsgWouldYouLikeTo},  {L"Resume", kMsgResumeDownload},
    {L"NewCopy", kMsgDownloadNewCopy}, {L"BitBtn1", kMsgOK},
    {L"BitBtn2", kMsgCancel},
};

constexpr TMessageCaption kProxyCaptions[] = {
    {L"", kMsgRetryDownloadCaption}, {L"Label1", kMsgRetryDownloadQuestion},
    {L"GroupBox1", kMsgProxyInformation}, {L"Label2", kMsgProxyServer},
    {L"Label3", kMsgProxyPort},      {L"Label5", kMsgProxyUser},
    {L"Label6", kMsgProxyPassword},  {L"Label4", kMsgRetryDownloadNoHint},
    {L"BitBtn1", kMsgYes},           {L"BitBtn2", kMsgNo},
};

constexpr TMessageCaption kRetryExtractionCaptions[] = {
    {L"", kMsgRetryExtractionCaption}, {L"Label1", kMsgRetryExtractionQuestion},
    {L"Download", kMsgDownloadFreshCopy}, {L"Extract", kMsgExtractAgain},
    {L"Label4", kMsgRetryExtractionCancelHint}, {L"BitBtn1", kMsgOK},
    {L"BitBtn2", kMsgCancel},
};

// While a question is up the taskbar shows the progress paused; afterwards
// "PROGRESSMODE" is what it was.
class TPausedProgress {
public:
    TPausedProgress() { SetProgressMode(true, false, false); }
    ~TPausedProgress() { SetProgressMode(false, false, false); }
    TPausedProgress(const TPausedProgress&) = delete;
    TPausedProgress& operator=(const TPausedProgress&) = delete;
};

// A two-way choice with a time limit: true when the OK button ended it;
// First tells whether the first radio button was checked. Unanswered, the
// form ends with OK, and with the first choice checked when AutoChoice.
bool AskChoice(const std::wstring& formText, std::span<const TMessageCaption> captions, const wchar_t* first,
               bool autoChoice, HWND owner, bool& chosen, unsigned autoAnswer) {
    if (IsSilent()) return false;
    TSmallDialog form(formText);
    form.ApplyMessageTexts(captions);
    auto& firstButton = form.Child<TRadioButton>(first);
    // The auto answer keeps the download's choice as the user left it, and
    // always asks for a fresh download of a failed extraction.
    if (autoChoice) form.AutoAnswerChoice = &firstButton;
    TPausedProgress paused;
    const bool ok = form.ShowModal(owner, autoAnswer) == 1;
    chosen = firstButton.Checked();
    return ok;
}

}  // namespace

bool AskRetryDownload(HWND owner, unsigned autoAnswer) {
    const std::wstring form = SmallFormText(kRetryDownloadFrame, kRetryDownloadChildren, kRetryDownloadButtons);
    bool resume = false;
    return AskChoice(form, kRetryDownloadCaptions, L"Resume", false, owner, resume, autoAnswer);
}

bool AskRetryExtraction(HWND owner, bool& freshDownload, unsigned autoAnswer) {
    const std::wstring form = SmallFormText(kRetryExtractionFrame, kRetryExtractionChildren, kRetryExtractionButtons);
    return AskChoice(form, kRetryExtractionCaptions, L"Download", true, owner, freshDownload, autoAnswer);
}

bool AskProxyRetry(HWND owner, TProxySettings& proxy) {
    if (IsSilent()) return false;
    TSmallDialog form(SmallFormText(kProxyFrame, kProxyChildren, kProxyButtons));
    form.ApplyMessageTexts(kProxyCaptions);
    struct TField {
        const wchar_t* Name;
        std::wstring* Value;
    };
    const TField fields[] = {
        {L"Server", &proxy.Server}, {L"Port", &proxy.Port}, {L"User", &proxy.User}, {L"Password", &proxy.Password}};
    for (const TField& field : fields) form.Child<TEdit>(field.Name).SetText(*field.Value);
    TPausedProgress paused;
    if (form.ShowModal(owner) != 6) return false;
    for (const TField& field : fields) *field.Value = form.Child<TEdit>(field.Name).Text();
    return true;
}

}  // namespace kf

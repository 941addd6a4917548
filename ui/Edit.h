#pragma once
// Edit controls: TEdit and TMaskEdit (one line), TMemo (lines), TRichEdit
// (a rich edit window showing its lines as plain or rich text).
#include "ui/StdTypes.h"
#include "ui/StringList.h"
#include "ui/WinControl.h"

namespace kf {

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TCustomEdit(TComponent* owner);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    wchar_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(wchar_t c);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    // Only digits can be typed (pasting is not checked).
    bool NumbersOnly() const { return numbersOnly_; }
    void SetNumbersOnly(bool numbersOnly);
    // The grey prompt shown while the edit is empty.
    const std::wstring& TextHint() const { return textHint_; }
    void SetTextHint(const std::wstring& hint);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Change() { OnChange(this); }

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
    wchar_t passwordChar_ = 0;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool autoSelect_ = true;
    bool numbersOnly_ = false;
    std::wstring textHint_;
};

class TEdit : public TCustomEdit {
    KF_CLASS_INFO
public:
    using TCustomEdit::TCustomEdit;
};

// A one-line edit with an input mask ("!>LL-000;1;_"): the mask is kept
// and published; its literal part limits the length of the text.
class TMaskEdit : public TCustomEdit {
    KF_CLASS_INFO
public:
    using TCustomEdit::TCustomEdit;
    const std::wstring& EditMask() const { return editMask_; }
    void SetEditMask(const std::wstring& mask);

private:
    std::wstring editMask_;
};

// The lines of a multi-line edit: the window's text split at line breaks.
class TEditLines : public TStrings {
public:
    explicit TEditLines(TWinControl& edit) : edit_(edit) {}
    int Count() const override;
    std::wstring Get(int index) const override;
    void Put(int index, const std::wstring& text) override;
    void Insert(int index, const std::wstring& text) override;
    void Delete(int index) override;
    void Clear() override;
    // One write of the whole text: line by line, a blank line at the end
    // would be lost before the next one is added.
    void SetLines(const std::vector<std::wstring>& lines) override;

private:
    TWinControl& edit_;
};

class TCustomMemo : public TCustomEdit {
    KF_CLASS_INFO
public:
    explicit TCustomMemo(TComponent* owner);
    TStrings& Lines() { return lines_; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle style);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool want) { wantReturns_ = want; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool want) { wantTabs_ = want; }

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TStrings* LinesObject() const { return const_cast<TEditLines*>(&lines_); }
    friend struct MemoProps;

    TEditLines lines_{*this};
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
};

class TMemo : public TCustomMemo {
    KF_CLASS_INFO
public:
    using TCustomMemo::TCustomMemo;
};

// Rich edit: the lines are rich text (RTF) unless PlainText is set.
class TRichEdit : public TCustomMemo {
    KF_CLASS_INFO
public:
    using TCustomMemo::TCustomMemo;
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool plain) { plainText_ = plain; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    // The rich edit window always paints on screen.
    bool PaintsIntoGivenDC() const override { return false; }

private:
    bool plainText_ = false;
};

}  // namespace kf

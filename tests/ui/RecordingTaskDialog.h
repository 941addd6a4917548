#pragma once
// The task dialog without a window: records what would be shown, answers as
// told and can click a link first. Installed while it lives.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/TaskDialog.h"

namespace kf::test {

class TRecordingTaskDialog : public ITaskDialogSeam {
public:
    TRecordingTaskDialog() : previous_(SetTaskDialogSeam(this)) {}
    ~TRecordingTaskDialog() override { SetTaskDialogSeam(previous_); }
    TRecordingTaskDialog(const TRecordingTaskDialog&) = delete;
    TRecordingTaskDialog& operator=(const TRecordingTaskDialog&) = delete;

    HRESULT Show(const TASKDIALOGCONFIG& config, int* button, int* radioButton, BOOL* verified) override
    {
        Config = config;
        for (UINT i = 0; i < config.cButtons; ++i)
            ButtonTexts.push_back(config.pButtons[i].pszButtonText);
        for (UINT i = 0; i < config.cRadioButtons; ++i)
            RadioButtons.push_back(config.pRadioButtons[i]);
        if (!Link.empty())
            config.pfCallback(nullptr, TDN_HYPERLINK_CLICKED, 0, reinterpret_cast<LPARAM>(Link.c_str()),
                              config.lpCallbackData);
        *button = Pressed;
        *radioButton = config.cRadioButtons > 1 ? config.pRadioButtons[1].nButtonID : 0;
        *verified = TRUE;
        return Result;
    }

    TASKDIALOGCONFIG Config{};  // its pointers are gone after the call
    std::vector<std::wstring> ButtonTexts;
    std::vector<TASKDIALOG_BUTTON> RadioButtons;  // their texts are gone after the call
    std::wstring Link;
    int Pressed = IDOK;
    HRESULT Result = S_OK;

private:
    ITaskDialogSeam* previous_;
};

}  // namespace kf::test

#pragma once
// The folder picker the user answers: each answer once, then cancel.
// Installed while it lives.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FolderBrowse.h"

namespace kf::test {

class TScriptedFolderPicker : public IFolderPicker {
public:
    TScriptedFolderPicker() { SetFolderPicker(this); }
    ~TScriptedFolderPicker() override { SetFolderPicker(nullptr); }
    TScriptedFolderPicker(const TScriptedFolderPicker&) = delete;
    TScriptedFolderPicker& operator=(const TScriptedFolderPicker&) = delete;

    bool PickFolder(std::wstring_view title, std::wstring_view, HWND, std::wstring& path) override
    {
        ++Asked;
        Titles.emplace_back(title);
        if (Shown >= static_cast<int>(Answers.size()))
            return false;
        path = Answers[Shown++];
        return true;
    }

    std::vector<std::wstring> Answers;
    std::vector<std::wstring> Titles;  // what each picker said
    int Shown = 0;  // the answers given
    int Asked = 0;  // the times the picker showed, cancelled ones too
};

}  // namespace kf::test

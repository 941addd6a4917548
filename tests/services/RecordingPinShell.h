#pragma once
// A pin shell that records the verbs it runs, with a simulated pin applet
// that reads its exchange key and answers by deleting it: Wine's shell has
// no pin verbs and loads no applet.
#include <windows.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/PathText.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RegistryAccess.h"
#include "services/ShortcutPinning.h"

namespace kf::test {

// Shell32's verb texts by id, the item verbs by shortcut, and what was run.
class TRecordingPinShell : public TPinShell {
public:
    TRecordingPinShell() : previous_(SetPinShell(this)) {}
    ~TRecordingPinShell() override {
        if (applet_.joinable()) applet_.join();
        SetPinShell(previous_);
    }

    TWindowsVersion Running{true, 6, 1, 0};
    std::map<std::wstring, std::vector<std::wstring>> ItemVerbs;
    std::vector<std::wstring> Invoked;
    // The simulated applet: answers by deleting its key, after noting what it read.
    bool AppletAnswers = true;
    std::vector<std::wstring> AppletRead;
    // The applet copy the control panel runs, which the real applet knows as
    // its own file; other programs' copies may lie beside it.
    std::wstring AppletCopy;

    TWindowsVersion Version() override { return Running; }
    std::vector<std::wstring> Verbs(const std::wstring& shortcut) override { return ItemVerbs[shortcut]; }
    bool InvokeVerb(const std::wstring& shortcut, size_t index) override {
        Invoked.push_back(ExtractFileName(shortcut) + L": " + ItemVerbs[shortcut].at(index));
        return true;
    }
    std::vector<std::wstring> VerbTexts(UINT id, bool) override {
        // Two installed languages; the second repeats the first for one id.
        static const std::map<UINT, std::vector<std::wstring>> texts = {
            {5386, {L"Pin to Tas&kbar", L"An Taskleiste anheften"}},
            {5387, {L"Unpin from Tas&kbar", L"Von Taskleiste lösen"}},
            {5381, {L"Pin to Start Men&u", L"Pin to Start Men&u"}},
            {5382, {L"Unpin from Start Men&u", L""}},
            {51201, {L"Pin to Start"}},
            {51394, {L"Unpin from Start"}},
        };
        return texts.at(id);
    }
    bool OpenControlPanel() override {
        applet_ = std::thread([this] { RunApplet(); });
        return true;
    }

private:
    // What the real applet does, from the exchange key next to its own file.
    void RunApplet() {
        if (AppletCopy.empty()) return;
        const std::wstring key = PinAppletKey(AppletCopy);
        DWORD error = 0, count = 0;
        std::wstring text;
        RegistryReadString(HKEY_CURRENT_USER, key, L"", text, error);
        AppletRead.push_back(text);
        RegistryReadString(HKEY_CURRENT_USER, key, L"Auxiliary", text, error);
        AppletRead.push_back(text);
        RegistryReadDWord(HKEY_CURRENT_USER, key, L"VerbCount", count, error);
        for (DWORD i = 1; i <= count; ++i) {
            RegistryReadString(HKEY_CURRENT_USER, key, L"Verb" + std::to_wstring(i), text, error);
            AppletRead.push_back(text);
        }
        if (AppletAnswers) RegistryDeleteKey(HKEY_CURRENT_USER, key, error);
    }

    TPinShell* previous_;
    std::thread applet_;
};

}  // namespace kf::test

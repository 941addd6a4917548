#pragma once
// The notification area without the shell: records every call made of it
// and refuses the message it is told to. Installed while it lives.
#include <windows.h>

#include <vector>

#include "ui/TrayIcon.h"

namespace kf::test {

class TRecordingTrayShell : public INotifyIconSeam {
public:
    struct TCall {
        DWORD Message;
        NOTIFYICONDATAW Data;
    };

    TRecordingTrayShell() : previous_(SetNotifyIconSeam(this)) {}
    ~TRecordingTrayShell() override { SetNotifyIconSeam(previous_); }
    TRecordingTrayShell(const TRecordingTrayShell&) = delete;
    TRecordingTrayShell& operator=(const TRecordingTrayShell&) = delete;

    BOOL Notify(DWORD message, const NOTIFYICONDATAW& data) override
    {
        Calls.push_back({message, data});
        return message != Refuse;
    }

    std::vector<DWORD> Messages() const {
        std::vector<DWORD> messages;
        for (const TCall& c : Calls) messages.push_back(c.Message);
        return messages;
    }

    std::vector<TCall> Calls;
    DWORD Refuse = ~0u;

private:
    INotifyIconSeam* previous_;
};

}  // namespace kf::test

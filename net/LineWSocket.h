#pragma once
// Line mode over the socket: with LineMode on, received bytes are collected
// and OnDataAvailable is raised once per complete line ending in LineEnd,
// whose Receive then returns exactly that line (terminator included). The
// layer also echoes and edits input for terminal-like peers, guards against
// over-long lines and sends a line and its terminator in one piece. The
// synchronous layer above it adds a wait that handles messages until a flag
// is set.
#include "net/SocksWSocket.h"

#include <functional>
#include <string>

namespace kf {

using TLineLimitEvent = std::function<void(TCustomWSocket* sender, int rcvdLength, bool& clearData)>;

class TCustomLineWSocket : public TCustomSocksWSocket {
public:
    bool LineMode() const { return lineMode_; }
    // Switching with data held re-delivers it in the new mode from the
    // message loop.
    virtual void SetLineMode(bool value);
    int LineLimit = 65536;    // longest partial line kept; 0 or less: no limit
    std::string LineEnd = "\r\n";  // empty: no line collection
    bool LineEcho = false;
    bool LineEdit = false;
    TLineLimitEvent OnLineLimitExceeded;

    int SendLine(const std::string& line);
    int SendLine(const std::wstring& text, unsigned codePage = 0);
    int PendingCount() override;

protected:
    virtual void TriggerLineLimitExceeded(int rcvdLength, bool& clearData);
    // Applies backspace and tab editing to the bytes from Start on (echoing
    // with LineEcho); returns the first position that changed.
    virtual size_t EditLine(size_t start);

    void WndProc(TIcsMessage& msg) override;
    void DoAbort(uint16_t errCode) override;
    int RecvRaw(void* buffer, int len, int flags) override;
    bool TriggerDataAvailable(uint16_t errCode) override;
    void TriggerSessionClosed(uint16_t errCode) override;

private:
    bool ReceiveIntoLineBuffer(size_t& searchStart);
    bool DeliverLines(size_t searchStart);
    bool DeliverReadyLine();
    void DeliverPlainRest();
    void Retrigger();

    bool lineMode_ = false;
    std::string lineBuf_;
    size_t lineReady_ = 0;
    bool lineFoundNow_ = false;
    bool dropPartial_ = false;
};

class TCustomSyncWSocket : public TCustomLineWSocket {
public:
    // Milliseconds a wait may take; 0: no limit.
    uint32_t SyncTimeout = 0;

    // Clears DoneFlag, calls Proc and waits for the flag.
    virtual int Synchronize(const std::function<void()>& proc, bool& doneFlag);
    // Handles messages until DoneFlag is set: 0, or 12001 when the time ran
    // out or the component was terminated.
    virtual int WaitUntilReady(bool& doneFlag);
};

}  // namespace kf

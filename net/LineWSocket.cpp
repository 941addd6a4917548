#include "net/LineWSocket.h"

#include "engine/core/Text.h"
#include "net/NetHelpers.h"

#include <algorithm>
#include <cstring>

namespace kf {

namespace {

constexpr char kEraseSequence[] = "\b \b";
constexpr int kWaitExpired = 12001;

}  // namespace

void TCustomLineWSocket::SetLineMode(bool value) {
    if (value == lineMode_) return;
    lineMode_ = value;
    if (!lineBuf_.empty() || lineReady_ > 0) PostToSelf(MsgLineTrigger());
}

int TCustomLineWSocket::PendingCount() {
    return lineMode_ ? static_cast<int>(lineReady_) : TCustomSocksWSocket::PendingCount();
}

void TCustomLineWSocket::TriggerLineLimitExceeded(int rcvdLength, bool& clearData) {
    if (OnLineLimitExceeded) OnLineLimitExceeded(this, rcvdLength, clearData);
}

int TCustomLineWSocket::RecvRaw(void* buffer, int len, int flags) {
    size_t available = lineMode_ ? lineReady_ : lineBuf_.size();
    if (available == 0) return TCustomSocksWSocket::RecvRaw(buffer, len, flags);
    size_t n = std::min(available, static_cast<size_t>(std::max(len, 0)));
    std::memcpy(buffer, lineBuf_.data(), n);
    lineBuf_.erase(0, n);
    if (lineMode_) lineReady_ -= n;
    return static_cast<int>(n);
}

size_t TCustomLineWSocket::EditLine(size_t start) {
    std::string edited = lineBuf_.substr(0, start);
    size_t lowest = start;
    std::string echo;
    for (char c : std::string_view(lineBuf_).substr(start)) {
        if (c == '\b') {
            if (edited.empty()) continue;
            if (LineEcho) echo += kEraseSequence;
            edited.pop_back();
            lowest = std::min(lowest, edited.size());
        } else if (c == '\t') {
            while (edited.size() % 8 != 0) {
                edited += ' ';
                if (LineEcho) echo += ' ';
            }
        } else {
            edited += c;
            if (LineEcho) echo += c;
        }
    }
    lineBuf_ = std::move(edited);
    if (!echo.empty()) SendString(echo);
    return lowest;
}

// Reads what is pending into the line buffer; false when there is nothing
// to look at.
bool TCustomLineWSocket::ReceiveIntoLineBuffer(size_t& searchStart) {
    int n = TCustomSocksWSocket::PendingCount();
    if (n < 0) return false;
    if (n == 0) n = 255;
    size_t held = lineBuf_.size();
    lineBuf_.resize(held + static_cast<size_t>(n));
    int got = Receive(lineBuf_.data() + held, n);
    lineBuf_.resize(held + static_cast<size_t>(std::max(got, 0)));
    if (got <= 0 && lineBuf_.empty()) return false;
    size_t changed = held;
    if (got > 0) {
        if (LineEdit)
            changed = EditLine(held);
        else if (LineEcho)
            SendString(lineBuf_.substr(held));
    }
    // A terminator split across two receives is still found.
    searchStart = changed > LineEnd.size() ? changed - LineEnd.size() : 0;
    return true;
}

bool TCustomLineWSocket::TriggerDataAvailable(uint16_t errCode) {
    if (!lineMode_ || LineEnd.empty()) return TCustomSocksWSocket::TriggerDataAvailable(errCode);
    size_t searchStart = 0;
    if (ReceiveIntoLineBuffer(searchStart)) DeliverLines(searchStart);
    return true;
}

// Raises the data event for every complete line; false when a handler left
// a line unread (it stays for the next pass).
bool TCustomLineWSocket::DeliverLines(size_t searchStart) {
    while (lineMode_) {
        size_t found = lineBuf_.find(LineEnd, searchStart);
        if (found == std::string::npos) {
            if (LineLimit > 0 && static_cast<size_t>(LineLimit) < lineBuf_.size()) {
                bool clearData = true;
                TriggerLineLimitExceeded(static_cast<int>(lineBuf_.size()), clearData);
                if (clearData) {
                    lineReady_ = 0;
                    lineBuf_.clear();
                }
            }
            return true;
        }
        lineReady_ = found + LineEnd.size();
        lineFoundNow_ = true;
        if (!DeliverReadyLine()) return false;
        searchStart = 0;
    }
    DeliverPlainRest();
    return true;
}

bool TCustomLineWSocket::DeliverReadyLine() {
    while (lineMode_ && lineReady_ > 0) {
        size_t before = lineReady_;
        if (!TCustomSocksWSocket::TriggerDataAvailable(0)) {
            // No handler: the line is dropped.
            lineBuf_.erase(0, lineReady_);
            lineReady_ = 0;
        } else if (lineReady_ == before) {
            return false;  // a handler that reads nothing would loop forever
        }
    }
    return true;
}

// The handler switched line mode off: what is held goes out as plain data.
void TCustomLineWSocket::DeliverPlainRest() {
    while (!lineMode_ && !lineBuf_.empty()) {
        size_t before = lineBuf_.size();
        if (!TCustomSocksWSocket::TriggerDataAvailable(0) || lineBuf_.size() == before) return;
    }
}

void TCustomLineWSocket::WndProc(TIcsMessage& msg) {
    if (msg.Msg == MsgLineTrigger())
        Retrigger();
    else
        TCustomSocksWSocket::WndProc(msg);
}

void TCustomLineWSocket::Retrigger() {
    for (int count = 1; !lineBuf_.empty(); ++count) {
        size_t before = lineBuf_.size();
        lineFoundNow_ = false;
        TriggerDataAvailable(0);
        if (lineMode_ ? count > 3 && !lineFoundNow_ : lineBuf_.size() == before) return;
    }
}

void TCustomLineWSocket::DoAbort(uint16_t errCode) {
    dropPartial_ = true;
    TCustomSocksWSocket::DoAbort(errCode);
}

void TCustomLineWSocket::TriggerSessionClosed(uint16_t errCode) {
    if (lineMode_ && !lineBuf_.empty() && !dropPartial_) {
        // The partial last line is offered as a line of its own.
        lineReady_ = lineBuf_.size();
        while (lineMode_ && lineReady_ > 0) {
            size_t before = lineReady_;
            if (!TCustomSocksWSocket::TriggerDataAvailable(0) || lineReady_ == before) break;
        }
    }
    lineBuf_.clear();
    lineReady_ = 0;
    dropPartial_ = false;
    TCustomSocksWSocket::TriggerSessionClosed(errCode);
}

int TCustomLineWSocket::SendLine(const std::string& line) {
    int n = BufferSendString(line);
    if (n <= 0) return n;
    if (SendString(LineEnd) < 0) return -1;
    return n + static_cast<int>(LineEnd.size());
}

int TCustomLineWSocket::SendLine(const std::wstring& text, unsigned codePage) {
    return SendLine(EncodeCodePage(codePage, text));
}

// --- TCustomSyncWSocket ---

int TCustomSyncWSocket::Synchronize(const std::function<void()>& proc, bool& doneFlag) {
    doneFlag = false;
    if (proc) proc();
    return WaitUntilReady(doneFlag);
}

int TCustomSyncWSocket::WaitUntilReady(bool& doneFlag) {
    uint32_t start = TickNow();
    while (!doneFlag) {
        if (SyncTimeout > 0 && ElapsedTicks(start, TickNow()) > SyncTimeout) return kWaitExpired;
        if (Terminated()) return kWaitExpired;
        PumpMessages();
        // Wakes at once for a message; the short limit catches a flag set
        // without one.
        if (!doneFlag) MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return 0;
}

}  // namespace kf

#include "controls/FlashFrame.h"

#include <windows.h>

#include "engine/core/MessageTable.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

// "Unable to play Flash movie".
constexpr int UnableToPlayMessage = 112;
constexpr size_t RectOffset = 8, RectBytes = 17;

using F = TFlashFrame;
// No declared defaults: page files always store the four.
constexpr TPropInfo Props[] = {
    Prop<&F::AutoSize, &F::SetAutoSize>(L"AutoSize", TypeBoolean),
    Prop<&F::AutoRegisterFlash, &F::SetAutoRegisterFlash>(L"AutoRegisterFlash", TypeBoolean),
    Prop<&F::AutoScale, &F::SetAutoScale>(L"AutoScale", TypeBoolean),
    Prop<&F::Loop, &F::SetLoop>(L"Loop", TypeBoolean),
};

// Count bits of Header from bit First on (bit 0 the top bit of byte 0).
uint32_t Bits(const std::string& header, int first, int count) {
    uint32_t value = 0;
    for (int bit = first; bit < first + count; ++bit) {
        auto byte = static_cast<uint8_t>(header[static_cast<size_t>(bit / 8)]);
        value = value << 1 | ((byte >> (7 - bit % 8)) & 1);
    }
    return value;
}

int FieldBits(const std::string& header) { return static_cast<uint8_t>(header[0]) >> 3; }

}  // namespace

const TClassInfo& TFlashFrame::StaticClassInfo() {
    static const TClassInfo info{L"TFlashFrame", &TPanel::StaticClassInfo(), &Construct<TFlashFrame>, Props};
    return info;
}

TFlashFrame::TFlashFrame(TComponent* owner) : TPanel(owner) {
    SetBevelInner(TBevelCut::bvNone);
    SetBevelOuter(TBevelCut::bvNone);
}

std::string ReadSwfHeader(const std::wstring& moviePath) {
    HANDLE file = CreateFileW(moviePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(RectOffset + RectBytes, '\0');
    DWORD read = 0;
    bool ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
    CloseHandle(file);
    return ok ? bytes.substr(RectOffset) : std::string();
}

// Xmax and Ymax follow Nbits and Xmin, and Xmax and Ymin.
int SwfFrameWidth(const std::string& header) {
    if (header.size() < RectBytes) return 0;
    int n = FieldBits(header);
    return static_cast<int>(Bits(header, 5 + n, n) / 20);
}

int SwfFrameHeight(const std::string& header) {
    if (header.size() < RectBytes) return 0;
    int n = FieldBits(header);
    return static_cast<int>(Bits(header, 5 + 3 * n, n) / 20);
}

void LoadMovie(TFlashFrame& frame, const std::wstring& moviePath) {
    if (frame.AutoSize()) {
        std::string header = ReadSwfHeader(moviePath);
        if (!header.empty()) {
            RECT client = frame.ClientRect();
            int dx = frame.Width() - (client.right - client.left), dy = frame.Height() - (client.bottom - client.top);
            frame.SetBounds(frame.Left(), frame.Top(), SwfFrameWidth(header) + dx, SwfFrameHeight(header) + dy);
        }
    }
    frame.SetText(MessageText(UnableToPlayMessage));
}

}  // namespace kf

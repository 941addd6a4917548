#include "workers/MsiProgress.h"

namespace kf {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

TMsiProgressFields ParseProgressFields(std::wstring_view text) {
    TMsiProgressFields fields;
    size_t at = 0;
    for (int64_t& field : fields.Field) {
        if (at + 3 > text.size() || text[at] < L'1' || text[at] > L'4' || text[at + 1] != L':' ||
            text[at + 2] != L' ')
            break;
        at += 3;
        uint64_t value = 0;
        while (at < text.size() && IsDigit(text[at])) value = value * 10 + static_cast<uint64_t>(text[at++] - L'0');
        ++at;  // the character after the digits
        field = static_cast<int64_t>(value);
    }
    return fields;
}

void TMsiProgressState::ApplyProgress(std::wstring_view message) {
    if (message.empty()) return;
    const TMsiProgressFields parsed = ParseProgressFields(message);
    const int64_t* f = parsed.Field;
    switch (f[0]) {
        case 0:  // reset
            Minimum = 0;
            if (f[1] != 0) Total = f[1] < 0 ? -f[1] : f[1];
            Position = 0;
            Step = 0;
            if (f[2] == 0) Direction = 1;
            if (f[2] == 1) Direction = -1;
            break;
        case 1:  // action information
            if (f[2] == 0) Step = 0;
            if (f[2] == 1) Step = static_cast<int32_t>(f[1]);
            break;
        case 2:  // report
            Position += Direction * f[1];
            break;
        case 3:  // addition
            Total += f[1] < 0 ? -f[1] : f[1];
            break;
        default:
            break;
    }
}

void TMsiProgressState::ApplyActionStart(std::wstring_view message) {
    const size_t dot = message.find(L'.');
    if (dot == std::wstring_view::npos) {
        ActionText = message;
        return;
    }
    ActionText = message.size() > dot + 2 ? message.substr(dot + 2) : std::wstring_view();
}

void TMsiProgressState::ApplyActionData(std::wstring_view message) {
    ActionText = message;
    Position += Step;
}

}  // namespace kf

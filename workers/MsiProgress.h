#pragma once
// Windows Installer's progress messages turned into one running position
// and range: a reset starts a new range (forwards or backwards), action
// information sets how far each action-data message moves, reports move the
// position and additions widen the range.
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

struct TMsiProgressFields {
    int64_t Field[4] = {0, 0, 0, 0};
};

// "1: n 2: n 3: n 4: n": up to four fields, each behind its label; a text
// that breaks the pattern leaves the remaining fields 0.
TMsiProgressFields ParseProgressFields(std::wstring_view text);

struct TMsiProgressState {
    std::wstring ActionText;
    int64_t Position = 0;
    int64_t Minimum = 0;
    int64_t Total = 0;
    int32_t Step = 0;
    int32_t Direction = 1;

    // A progress message (an empty one changes nothing).
    void ApplyProgress(std::wstring_view message);
    // An action start: its description, after the time stamp and name.
    void ApplyActionStart(std::wstring_view message);
    // An action-data message: its text, and one step further.
    void ApplyActionData(std::wstring_view message);
};

}  // namespace kf

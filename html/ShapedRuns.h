#pragma once
// The widths within a text's font runs that are shaped (right-to-left
// text), each run measured once for its font and device: the lines of a
// long right-to-left paragraph as each arrangement fits them, its painted
// lines, a selection's parts and the caret's steps over it were each
// measured by shaping their text again.
#include <windows.h>

#include <map>
#include <string_view>
#include <vector>

namespace kf {

class IHtmlDevice;
class TMyFont;

class TShapedRuns {
public:
    // The width of Text[Start, End), which lies in the font run [RunStart,
    // RunEnd) of Font, selected on Device, as the device measures that
    // text alone; -1 where the run is not shaped, the device keeps no
    // measures, or no place within the text may be cut: the caller
    // measures it itself.
    int Width(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd, int start,
              int end);
    // How many characters of Text[Start, End), in the same run, fit
    // MaxExtent, from the run's widths; Extents receives the extent of each
    // of them from Start. -1 where the run is not shaped, the device keeps
    // no measures, or Start is no place to cut: the caller fits the text
    // itself.
    int Fit(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd, int start,
            int end, int maxExtent, std::vector<int>& extents);
    // The width of Text[RunStart, At) as it stands in the run shaped
    // whole; -1 where Width would be.
    int Offset(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd, int at);
    // The text changed.
    void Clear() { runs_.clear(); }

private:
    struct TRun {
        int End = 0;
        const TMyFont* Font = nullptr;
        HFONT Handle = nullptr;
        int Device = 0;
        bool Shaped = false;
        std::vector<int> Extents;  // from the run's start; empty where not kept

        // The width of the run's text before At.
        int ExtentAt(int runStart, int at) const {
            return at == runStart ? 0 : Extents[static_cast<size_t>(at - runStart - 1)];
        }
    };

    const TRun& Measured(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd);

    std::map<int, TRun> runs_;  // by their start
};

}  // namespace kf

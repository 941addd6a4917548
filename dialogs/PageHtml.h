#pragma once
// HTML viewers on pages: their preview document, their links and their
// meta refreshes. A link plays a sound on the machine's own drives, opens a
// web page or a mail form through the shell, or is left to the viewer,
// which opens documents; a link never starts a program. A meta refresh
// loads only a document inside the dialog folder.
#include <functional>
#include <string>
#include <string_view>

namespace kf {

class THtmlViewer;
class TPoolTemplate;

// The viewer before its page shows: its link and refresh handlers and,
// with Tag 1, its document: the one a meta refresh left it at, else the
// index page of the dialog folder (in the current language first); a note
// when there is none, the reason when the document cannot be shown.
void PrepareHtmlViewer(TPoolTemplate& page, THtmlViewer& viewer);

enum class THotSpotAction { LeaveToViewer, PlayWave, OpenWithShell, Refuse };

struct THotSpot {
    THotSpotAction Action = THotSpotAction::LeaveToViewer;
    std::wstring Target;  // the sound file, or the address the shell opens
};

// What a click on a link to Source does; Expand turns a local file part
// into a path (the viewer's ExpandSourceName).
THotSpot ResolveHotSpot(const std::wstring& source, const std::function<std::wstring(const std::wstring&)>& expand);

// The two effects of links outside the viewer, replaceable for tests. The
// default plays with sndPlaySoundW and opens with ShellExecuteW ("open").
class ILinkActions {
public:
    virtual ~ILinkActions() = default;
    virtual void PlayWave(const std::wstring& file) = 0;
    virtual void OpenWithShell(const std::wstring& address) = 0;
};
// Replaces the seam (nullptr restores the real calls); returns the previous one.
ILinkActions* SetLinkActions(ILinkActions* actions);
// Carries out Hot's effect; true when the viewer is to leave the link alone.
bool PerformHotSpot(const THotSpot& hot);

// Percent escapes ("%20") decoded once, from the left; decoding stops at a
// "%" that is the first character or is not followed by two hex digits.
// The page's own rule, apart from the viewer's UTF-8 aware one of the same name.
namespace page {
std::wstring DecodePercentEscapes(std::wstring_view text);
}
// A "file:" address (or a relative one) as a Windows path.
std::wstring FileUrlToPath(std::wstring_view url);
// The existing file inside Folder that a meta refresh to Url loads; empty
// when the address leads outside Folder or to nothing.
std::wstring MetaRefreshTarget(const std::wstring& folder, const std::wstring& url);

}  // namespace kf

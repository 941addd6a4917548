#pragma once
// Software identification tags (ISO/IEC 19770-2:2008): a small XML file
// describing an installed product, written into its installation folder
// and into a common folder named after the maker's registration
// identifier (the build constant "#SWID#"), and removed with the product.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The regid; empty when the build defines no "#SWID#".
std::wstring GetSwidRegId();
// The target folder (InTarget) or the common folder, created; empty (the
// last error says why) when it cannot be made or used.
std::wstring GetSwidTagFolder(bool inTarget);
// The tag's lines; every value is XML-escaped.
std::vector<std::wstring> FormatSwidTag(std::wstring_view regId);
void WriteSwidTag(std::wstring_view path);
// Who holds the title a tag is named after: its uninstall entry names this
// build's product cache folder, another build's (or none), or there is no
// entry of the title.
enum class TTitleHolder { None, ThisBuild, OtherBuild };
// Each writes or removes the tag in each folder that can be used: a
// refused common folder leaves out its copy alone, with a line in the trace.
// A tag names no product code, only the title: Remove takes a tag where
// the title is this build's, or where the tag holds what this build writes
// (in the common folder only while no other build holds the title);
// another build's tag of the same title (a newer one's, beside which an
// older build's removal runs) stays, the trace saying so.
void CreateSwidTags();
void RemoveSwidTags(TTitleHolder holder);
// A setup started from a drive that is not fixed whose "EXEDIR" is gone.
bool IsSetupMediumRemoved();

}  // namespace kf

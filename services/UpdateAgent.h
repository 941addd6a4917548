#pragma once
// Searches of the Windows Update Agent ("Microsoft.Update.Session"): the
// titles of the software updates that are installed, or offered and not
// installed. A failed search is reported as failed, never as "nothing found".
#include <optional>
#include <string>
#include <vector>

namespace kf {

struct TUpdateSearch {
    std::vector<std::wstring> Titles;  // those found, also before a failure
    std::wstring Error;                // empty when the search succeeded
};

// The agent's calls; the default creates the update session on the
// calling thread (which has COM initialised).
class IUpdateAgent {
public:
    virtual ~IUpdateAgent() = default;
    // Online: set the searcher's online property first (unset: leave it).
    virtual TUpdateSearch Search(const std::wstring& criteria, std::optional<bool> online) = 0;
};
IUpdateAgent& UpdateAgent();
// Replaces the agent (tests); null restores the real one.
void SetUpdateAgent(IUpdateAgent* agent);

enum class TUpdateState { Installed, NotInstalled, SearchFailed };

// Whether an installed software update's title contains Text (letter case
// counts); the local search only. Error tells why a search failed.
TUpdateState IsUpdateInstalled(const std::wstring& text, std::wstring& error);
// The titles of the software updates offered and not installed.
TUpdateSearch ListAvailableUpdates();

}  // namespace kf

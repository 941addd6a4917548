#include "html/SourceRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kf {
namespace {

struct RunsCase {
    const char* Name;
    std::vector<int> Positions;
    size_t Runs;
};

// Each character's position read back, and the last character at or before
// every source position, as a list of positions would give them.
TEST(SourceRunsTest, AnswersAsTheListOfPositions) {
    const RunsCase cases[] = {
        {"bytes", {5, 6, 7, 8, 9}, 1},
        {"utf-16 units", {10, 12, 14, 16}, 1},
        {"collapsed spaces and a tag between", {0, 1, 2, 5, 6, 20, 21}, 3},
        {"a reference expanded to several characters", {3, 4, 9, 9, 9, 10}, 4},
        {"steps that change", {0, 2, 4, 5, 6, 8}, 3},
        {"one character", {7}, 1},
    };
    for (const RunsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSourceRuns runs;
        runs.Append(c.Positions);
        EXPECT_EQ(runs.Count(), static_cast<int>(c.Positions.size()));
        EXPECT_EQ(runs.Runs().size(), c.Runs);
        size_t hint = 0;
        for (size_t i = 0; i < c.Positions.size(); ++i) EXPECT_EQ(runs.At(static_cast<int>(i), hint), c.Positions[i]);
        for (int source = -1; source <= c.Positions.back() + 2; ++source) {
            const auto after = std::ranges::upper_bound(c.Positions, source);
            EXPECT_EQ(runs.LastAtOrBefore(source), static_cast<int>(after - c.Positions.begin()) - 1) << source;
        }
    }
}

}  // namespace
}  // namespace kf

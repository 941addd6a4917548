#include "html/SourceRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kf {
namespace {

struct RunsCase {
    const char* Name;
    std::vector<int> Positions;
    size_t Runs;
};

// Each character's position read back, forward and then backward, and the
// last character at or before every source position, as the list of
// positions gives them.
void ExpectSameAsList(const TSourceRuns& runs, const std::vector<int>& positions) {
    ASSERT_EQ(runs.Count(), static_cast<int>(positions.size()));
    size_t hint = 0;
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(runs.At(static_cast<int>(i), hint), positions[i]) << i;
    for (size_t i = positions.size(); i-- > 0;) EXPECT_EQ(runs.At(static_cast<int>(i), hint), positions[i]) << i;
    for (int source = -1; source <= (positions.empty() ? 0 : positions.back()) + 2; ++source) {
        const auto after = std::ranges::upper_bound(positions, source);
        EXPECT_EQ(runs.LastAtOrBefore(source), static_cast<int>(after - positions.begin()) - 1) << source;
    }
}

const RunsCase kRunsCases[] = {
    {"bytes", {5, 6, 7, 8, 9}, 1},
    {"utf-16 units", {10, 12, 14, 16}, 1},
    {"collapsed spaces and a tag between", {0, 1, 2, 5, 6, 20, 21}, 3},
    {"a reference expanded to several characters", {3, 4, 9, 9, 9, 10}, 4},
    {"steps that change", {0, 2, 4, 5, 6, 8}, 3},
    {"one character", {7}, 1},
};

TEST(SourceRunsTest, AnswersAsTheListOfPositions) {
    for (const RunsCase& c : kRunsCases) {
        SCOPED_TRACE(c.Name);
        TSourceRuns runs;
        runs.Append(c.Positions);
        EXPECT_EQ(runs.Runs().size(), c.Runs);
        ExpectSameAsList(runs, c.Positions);
    }
}

// Collapsing white space takes characters out of a text at once: at a
// run's start, inside it, at its end, a run of one, whole runs; every set of
// them. Each stretch left of a run stays a run of its own, so that a
// position between two stretches reads as a collapsed one.
TEST(SourceRunsTest, ErasingAnyCharactersKeepsTheOthersPositions) {
    for (const RunsCase& c : kRunsCases)
        for (unsigned set = 1; set < 1u << c.Positions.size(); ++set) {
            SCOPED_TRACE(std::string(c.Name) + ", erasing set " + std::to_string(set));
            TSourceRuns runs;
            runs.Append(c.Positions);
            std::vector<int> gone, expected;
            for (size_t i = 0; i < c.Positions.size(); ++i)
                if (set & (1u << i)) gone.push_back(static_cast<int>(i));
                else expected.push_back(c.Positions[i]);
            gone.push_back(static_cast<int>(c.Positions.size()) + 3);  // past the end: not one of these
            runs.Erase(gone);
            ExpectSameAsList(runs, expected);
            runs.Append(expected.empty() ? 50 : expected.back() + 1);
            expected.push_back(expected.empty() ? 50 : expected.back() + 1);
            ExpectSameAsList(runs, expected);
        }
    TSourceRuns runs;
    runs.AppendRun(0, 3, 1);
    runs.Erase(std::vector<int>{1});
    ASSERT_EQ(runs.Runs().size(), 2u);  // not one run of step 2
    EXPECT_EQ(runs.Runs()[1].Start, 1);
    EXPECT_EQ(runs.Runs()[1].Source, 2);
}

// A section's line text takes its characters' positions in pieces, after
// what it holds already.
TEST(SourceRunsTest, PiecesOfAnotherTextKeepTheirPositions) {
    for (const RunsCase& c : kRunsCases) {
        TSourceRuns from;
        from.Append(c.Positions);
        const int n = static_cast<int>(c.Positions.size());
        const std::vector<int> prefixes[] = {{}, {-2}, {-4, -3}};
        for (int first = 0; first < n; ++first)
            for (int count = 1; first + count <= n; ++count)
                for (const std::vector<int>& before : prefixes) {
                    SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(first) + "+" + std::to_string(count));
                    TSourceRuns runs;
                    runs.Append(before);
                    runs.AppendFrom(from, first, count);
                    std::vector<int> expected = before;
                    expected.insert(expected.end(), c.Positions.begin() + first, c.Positions.begin() + first + count);
                    ExpectSameAsList(runs, expected);
                }
    }
    TSourceRuns runs;
    runs.AppendRun(4, 3, 2);
    runs.AppendRun(10, 2, 1);
    runs.AppendRun(11, 3, 0);
    ExpectSameAsList(runs, {4, 6, 8, 10, 11, 11, 11, 11});
}

}  // namespace
}  // namespace kf

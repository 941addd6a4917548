#pragma once
// Runs the mutants of a reader's seeds through the real reader, each under
// the watchdog. The reader refuses an input by raising TError; any other
// exception fails the test, as do a hang and a crash. After(bytes, refused)
// then checks what must hold: the invariants of an accepted input, and for
// a refused one that nothing changed.
#include "tests/hostile/Mutations.h"
#include "tests/hostile/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <typeinfo>

namespace kf::hostile {

inline constexpr std::chrono::milliseconds kInputTimeLimit{10000};
// Failing inputs reported per reader before the rest is skipped.
inline constexpr int kMaxReportedInputs = 10;

inline int FailureCount() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

template <class TError>
void RunMutants(const char* reader, const std::vector<TSeed>& seeds, size_t randomCount,
                const std::function<void(const std::string&)>& read,
                const std::function<void(const std::string&, bool refused)>& after) {
    TWatchdog watchdog(kInputTimeLimit);
    size_t inputs = 0, refusals = 0;
    int failing = 0;
    for (const TSeed& seed : seeds) {
        for (const TMutant& mutant : Mutate(seed, randomCount)) {
            SCOPED_TRACE(mutant.Label);
            const int failuresBefore = FailureCount();
            bool refused = false;
            watchdog.Begin(std::string(reader) + " " + mutant.Label);
            try {
                read(mutant.Bytes);
            } catch (const TError&) {
                refused = true;
            } catch (const std::exception& e) {
                refused = true;
                ADD_FAILURE() << "raised " << typeid(e).name() << ": " << e.what();
            }
            watchdog.End();
            if (mutant.Label.ends_with(": seed")) {
                EXPECT_FALSE(refused) << "a valid seed was refused";
            }
            after(mutant.Bytes, refused);
            ++inputs;
            refusals += refused;
            if (FailureCount() != failuresBefore &&
                ++failing >= kMaxReportedInputs)
                return;
        }
    }
    std::printf("[ hostile  ] %s: %zu inputs, %zu refused\n", reader, inputs, refusals);
}

}  // namespace kf::hostile

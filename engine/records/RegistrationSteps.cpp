#include "engine/records/RegistrationSteps.h"

#include <atomic>

namespace kf {

namespace {

std::atomic<TRegistrationStepObserver> observer{nullptr};

}  // namespace

TRegistrationStepObserver SetRegistrationStepObserver(TRegistrationStepObserver replacement) {
    return observer.exchange(replacement);
}

void RegistrationStepDone(std::wstring_view step) {
    if (const TRegistrationStepObserver current = observer.load()) current(step);
}

}  // namespace kf

#pragma once
// The steps by which an entry that names a program (the restart's resume
// entry, the product's uninstall entry) and what it names come and go. Each
// is ordered so that at no moment does an entry name what is not there: a
// test looks at the machine after each step, as a kill there would leave it.
#include <string_view>

namespace kf {

using TRegistrationStepObserver = void (*)(std::wstring_view step);
// Puts in the observer (null: none); gives the former one.
TRegistrationStepObserver SetRegistrationStepObserver(TRegistrationStepObserver observer);
// Tells the observer, when there is one, that Step is done.
void RegistrationStepDone(std::wstring_view step);

}  // namespace kf

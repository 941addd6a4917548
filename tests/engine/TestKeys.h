#pragma once
// Registry names for tests. Programs that run at once in one Wine prefix
// (two runs of a program, the parts ctest makes of one) share its registry:
// a key of a fixed name would be written and deleted by each of them, one
// run's clean-up taking the other's values mid-test. A name with the
// process id is the test's own while it runs.
#include <windows.h>

#include <string>
#include <string_view>

namespace kf::test {

// Name and this process's id: "Name-1234".
inline std::wstring OwnName(std::wstring_view name) {
    return std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId());
}

// A key of this process's own below Software: "Software\Name-1234".
inline std::wstring OwnSoftwareKey(std::wstring_view name) { return L"Software\\" + OwnName(name); }

}  // namespace kf::test

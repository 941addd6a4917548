#pragma once
// The runner tests' package (the one wixl built of msi/package.wxs) as the
// package of another product: a copy whose product code is Code.
#include "workers/MsiHandle.h"

#include <msiquery.h>

#include <string>

namespace kf::test {

inline void CopyTestPackage(const std::wstring& path, const std::wstring& code) {
    CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\package.msi").c_str(), path.c_str(), FALSE);
    TMsiHandle database, view;
    MsiOpenDatabaseW(path.c_str(), reinterpret_cast<LPCWSTR>(uintptr_t{1}), database.Receive());  // transact
    MsiDatabaseOpenViewW(database.Get(), L"UPDATE `Property` SET `Value` = ? WHERE `Property` = 'ProductCode'",
                         view.Receive());
    MsiViewExecute(view.Get(), MsiParameters({code}).Get());
    MsiViewClose(view.Get());
    MsiDatabaseCommit(database.Get());
}

}  // namespace kf::test

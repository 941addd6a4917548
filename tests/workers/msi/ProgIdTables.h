#pragma once
// The ProgId and Extension tables that wixl cannot write (it registers file
// types only through the Registry table), added to a test package: the
// ProgId "Kite.Placeholder" with a child ProgId and the extension ".kite"
// of the package's one component and feature.
#include "workers/MsiHandle.h"

#include <msiquery.h>

#include <string>

namespace kf::test {

inline void AddProgIdTables(const std::wstring& package) {
    const wchar_t* statements[] = {
        L"CREATE TABLE `ProgId` (`ProgId` CHAR(255) NOT NULL, `ProgId_Parent` CHAR(255), `Class_` CHAR(38), "
        L"`Description` CHAR(255) LOCALIZABLE, `Icon_` CHAR(72), `IconIndex` SHORT PRIMARY KEY `ProgId`)",
        L"CREATE TABLE `Extension` (`Extension` CHAR(255) NOT NULL, `Component_` CHAR(72) NOT NULL, "
        L"`ProgId_` CHAR(255), `MIME_` CHAR(64), `Feature_` CHAR(38) NOT NULL PRIMARY KEY `Extension`, `Component_`)",
        L"INSERT INTO `ProgId` (`ProgId`, `Description`) VALUES ('Kite.Placeholder', 'Placeholder')",
        L"INSERT INTO `ProgId` (`ProgId`, `ProgId_Parent`, `Description`) "
        L"VALUES ('Kite.Child', 'Kite.Placeholder', 'Child')",
        L"INSERT INTO `Extension` (`Extension`, `Component_`, `ProgId_`, `Feature_`) "
        L"VALUES ('kite', 'Readme', 'Kite.Placeholder', 'All')",
    };
    TMsiHandle database;
    MsiOpenDatabaseW(package.c_str(), reinterpret_cast<LPCWSTR>(uintptr_t{1}), database.Receive());  // transact
    for (const wchar_t* statement : statements) {
        TMsiHandle view;
        MsiDatabaseOpenViewW(database.Get(), statement, view.Receive());
        MsiViewExecute(view.Get(), 0);
        MsiViewClose(view.Get());
    }
    MsiDatabaseCommit(database.Get());
}

}  // namespace kf::test

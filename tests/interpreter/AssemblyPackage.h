#pragma once
// A Windows Installer package written through msi.dll for the tests of
// "Remove Assemblies" (the test program links msi).
#include <gtest/gtest.h>
#include <windows.h>
#include <msiquery.h>

#include <string>
#include <vector>

namespace kf::test {

// A package with two assemblies, one of them under a component name with a
// quotation mark, which reaches the query as a parameter.
inline void MakeAssemblyPackage(const std::wstring& path, bool withAssemblies) {
    MSIHANDLE database = 0;
    ASSERT_EQ(MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_CREATE, &database), UINT(ERROR_SUCCESS));
    auto run = [&](const wchar_t* query, std::vector<std::wstring> values = {}) {
        MSIHANDLE view = 0, record = MsiCreateRecord(UINT(values.size()));
        for (UINT i = 0; i < values.size(); ++i) MsiRecordSetStringW(record, i + 1, values[i].c_str());
        ASSERT_EQ(MsiDatabaseOpenViewW(database, query, &view), UINT(ERROR_SUCCESS)) << query;
        ASSERT_EQ(MsiViewExecute(view, values.empty() ? 0 : record), UINT(ERROR_SUCCESS)) << query;
        MsiViewClose(view);
        MsiCloseHandle(view);
        MsiCloseHandle(record);
    };
    run(L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` CHAR(0) PRIMARY KEY `Property`)");
    if (withAssemblies) {
        run(L"CREATE TABLE `MsiAssembly` (`Component_` CHAR(72) NOT NULL, `Feature_` CHAR(38) NOT NULL, "
            L"`Attributes` SHORT PRIMARY KEY `Component_`)");
        run(L"CREATE TABLE `MsiAssemblyName` (`Component_` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL, "
            L"`Value` CHAR(255) NOT NULL PRIMARY KEY `Component_`, `Name`)");
        for (const wchar_t* component : {L"Lib", L"Its'Lib"})
            run(L"INSERT INTO `MsiAssembly` (`Component_`, `Feature_`, `Attributes`) VALUES (?, 'F', 0)", {component});
        const std::vector<std::vector<std::wstring>> names = {{L"Lib", L"Name", L"Kf.Lib"},
                                                              {L"Lib", L"Version", L"1.0.0.0"},
                                                              {L"Its'Lib", L"Name", L"Kf.Other"},
                                                              {L"Its'Lib", L"Version", L"2.0.0.0"}};
        for (const auto& row : names)
            run(L"INSERT INTO `MsiAssemblyName` (`Component_`, `Name`, `Value`) VALUES (?, ?, ?)", row);
    }
    ASSERT_EQ(MsiDatabaseCommit(database), UINT(ERROR_SUCCESS));
    MsiCloseHandle(database);
}

}  // namespace kf::test

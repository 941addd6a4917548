#include "workers/MsiHandle.h"

#include <msiquery.h>

namespace kf {

std::wstring RecordText(MSIHANDLE record, UINT field) {
    DWORD size = 0;
    wchar_t empty[1] = {};
    if (MsiRecordGetStringW(record, field, empty, &size) != ERROR_MORE_DATA) return {};
    std::wstring text(size + 1, L'\0');
    ++size;
    if (MsiRecordGetStringW(record, field, text.data(), &size) != ERROR_SUCCESS) return {};
    text.resize(size);
    return text;
}

TMsiHandle MsiParameters(std::initializer_list<std::wstring_view> values) {
    TMsiHandle record(MsiCreateRecord(static_cast<UINT>(values.size())));
    UINT field = 1;
    for (std::wstring_view value : values) MsiRecordSetStringW(record.Get(), field++, std::wstring(value).c_str());
    return record;
}

bool QueryFirstColumn(MSIHANDLE database, const wchar_t* query, std::initializer_list<std::wstring_view> values,
                      std::vector<std::wstring>& texts) {
    TMsiHandle view;
    if (MsiDatabaseOpenViewW(database, query, view.Receive()) != ERROR_SUCCESS) return false;
    TMsiHandle parameters = MsiParameters(values);
    const bool ran = MsiViewExecute(view.Get(), values.size() ? parameters.Get() : 0) == ERROR_SUCCESS;
    TMsiHandle row;
    while (ran && MsiViewFetch(view.Get(), row.Receive()) == ERROR_SUCCESS) texts.push_back(RecordText(row.Get(), 1));
    MsiViewClose(view.Get());
    return ran;
}

}  // namespace kf

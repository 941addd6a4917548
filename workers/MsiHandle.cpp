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

}  // namespace kf

#include "engine/platform/WmiText.h"

#include "engine/core/Text.h"

#include <oleauto.h>
#include <wbemcli.h>

#include <cstdio>
#include <vector>

namespace kf {

namespace {

std::string SystemText(const VARIANT& value) {
    TVariant text;
    if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), VARIANT_ALPHABOOL, VT_BSTR)) || !text.Get().bstrVal) return {};
    return WideToAnsi(text.Get().bstrVal);
}

std::wstring WideSystemText(const VARIANT& value) {
    TVariant text;
    if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), VARIANT_ALPHABOOL, VT_BSTR)) || !text.Get().bstrVal) return {};
    return text.Get().bstrVal;
}

std::string FloatText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15G", value);
    return text;
}

// Element Index of the array's first dimension (the others at their lower bounds).
void ReadElement(SAFEARRAY* array, VARTYPE type, LONG index, TVariant& element) {
    std::vector<LONG> indices(SafeArrayGetDim(array), 0);
    for (UINT d = 1; d < indices.size(); ++d) SafeArrayGetLBound(array, d + 1, &indices[d]);
    indices[0] = index;
    if (type == VT_VARIANT) {
        SafeArrayGetElement(array, indices.data(), &element);
        return;
    }
    VARIANT& raw = element.Get();
    if (SUCCEEDED(SafeArrayGetElement(array, indices.data(), &raw.bVal))) raw.vt = type;
}

bool IsTextLikeType(long type) {
    switch (type) {
    case CIM_SINT8:
    case CIM_UINT8:
    case CIM_SINT16:
    case CIM_UINT16:
    case CIM_SINT32:
    case CIM_UINT32:
    case CIM_SINT64:
    case CIM_UINT64:
    case CIM_STRING:
    case CIM_DATETIME:
    case CIM_REFERENCE: return true;
    default: return false;
    }
}

// One scalar as its own text: integers in decimal, texts as they are.
std::wstring ScalarText(const VARIANT& value) {
    if (value.vt == VT_BSTR) return value.bstrVal ? std::wstring(value.bstrVal) : std::wstring();
    if (value.vt == VT_UI1) return std::to_wstring(value.bVal);
    return WideSystemText(value);
}

// The texts of the elements of an array's first dimension, joined by Separator.
std::wstring JoinedElements(const VARIANT& value, std::wstring_view separator,
                            std::wstring (*elementText)(const VARIANT&)) {
    SAFEARRAY* array = (value.vt & VT_BYREF) ? *value.pparray : value.parray;
    LONG low = 0, high = -1;
    if (array && SafeArrayGetDim(array) > 0) {
        SafeArrayGetLBound(array, 1, &low);
        SafeArrayGetUBound(array, 1, &high);
    }
    std::wstring text;
    for (LONG i = low; i <= high; ++i) {
        TVariant element;
        ReadElement(array, value.vt & VT_TYPEMASK, i, element);
        if (i > low) text += separator;
        text += elementText(element.Get());
    }
    return text;
}

}  // namespace

std::wstring VariantToListText(const VARIANT& value) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return {};
    if (value.vt & VT_ARRAY) return JoinedElements(value, L",", VariantToListText);
    return WideSystemText(value);
}

std::wstring WmiValueText(const VARIANT& value, long cimType) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return L"NULL";
    long type = cimType & ~CIM_FLAG_ARRAY;
    if (IsTextLikeType(type)) return (value.vt & VT_ARRAY) ? JoinedElements(value, L"|", ScalarText) : ScalarText(value);
    switch (type) {
    case CIM_REAL32:
    case CIM_REAL64: {
        TVariant real;
        if (FAILED(VariantChangeType(&real, const_cast<VARIANT*>(&value), 0, VT_R8))) return {};
        return AnsiToWide(FloatText(real.Get().dblVal));
    }
    case CIM_BOOLEAN: return value.vt == VT_BOOL && value.boolVal ? L"True" : L"False";
    case CIM_OBJECT: return L"<CIM Object>";
    case CIM_CHAR16: return L"<16-bit character>";
    default: return {};
    }
}

std::string WmiValueToText(const VARIANT& value) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return {};
    if (value.vt & VT_ARRAY) return WmiArrayToText(value);
    return SystemText(value);
}

std::string WmiArrayToText(const VARIANT& value) {
    if (!(value.vt & VT_ARRAY)) return "[" + WmiElementToText(value) + "]";
    SAFEARRAY* array = (value.vt & VT_BYREF) ? *value.pparray : value.parray;
    std::string text = "[";
    LONG low = 0, high = -1;
    if (array && SafeArrayGetDim(array) > 0) {
        SafeArrayGetLBound(array, 1, &low);
        SafeArrayGetUBound(array, 1, &high);
    }
    VARTYPE type = value.vt & VT_TYPEMASK;
    for (LONG i = low; i <= high; ++i) {
        TVariant element;
        ReadElement(array, type, i, element);
        if (i > low) text += "|";
        text += WmiElementToText(element.Get());
    }
    return text + "]";
}

std::string WmiElementToText(const VARIANT& value) {
    if (value.vt & VT_ARRAY) return WmiArrayToText(value);
    switch (value.vt) {
        case VT_EMPTY:
        case VT_NULL: return {};
        case VT_I2: return std::to_string(value.iVal);
        case VT_I4: return std::to_string(value.lVal);
        case VT_R4: return FloatText(value.fltVal);
        case VT_R8: return FloatText(value.dblVal);
        case VT_CY: return FloatText(static_cast<double>(value.cyVal.int64) / 10000);
        case VT_BSTR: return value.bstrVal ? WideToAnsi(value.bstrVal) : std::string();
        case VT_UI1: return std::string(1, static_cast<char>(value.bVal));
        default: return SystemText(value);
    }
}

}  // namespace kf

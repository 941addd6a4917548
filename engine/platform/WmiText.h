#pragma once
// WMI property values as texts: 8-bit texts (the system's ANSI code page)
// in the form in which the system identifier collects them, and the texts
// of a query's result table by the property's CIM type.
#include <oaidl.h>

#include <string>

namespace kf {

// A VARIANT owned for its lifetime.
class TVariant {
public:
    TVariant() { VariantInit(&value_); }
    TVariant(const TVariant&) = delete;
    TVariant& operator=(const TVariant&) = delete;
    ~TVariant() { VariantClear(&value_); }
    VARIANT* operator&() { return &value_; }
    const VARIANT& Get() const { return value_; }
    VARIANT& Get() { return value_; }

private:
    VARIANT value_;
};

// Empty for a null value, "[" + elements joined by "|" + "]" for an array,
// else the value's text.
std::string WmiValueToText(const VARIANT& value);
// "[" + the elements of the first dimension joined by "|" + "]"; a value that
// is no array stands alone between the brackets.
std::string WmiArrayToText(const VARIANT& value);
// One element by its type: integers in decimal, floating-point values in their
// shortest general form, strings as they are, an unsigned byte as the one
// character of that code, an array as WmiArrayToText, anything else in its
// system text form; empty and null give the empty text.
std::string WmiElementToText(const VARIANT& value);

// A result table's text of a property of CIM type CimType: "NULL" for a
// null value; integers in decimal and texts as they are, an array's
// elements joined by "|"; real numbers in their shortest general form;
// "True" or "False"; "<CIM Object>" and "<16-bit character>" for those
// types; dates and references as text; empty for any other type.
std::wstring WmiValueText(const VARIANT& value, long cimType);

// A field value as one text: empty for null or empty, an array's elements
// joined by commas (nested arrays alike), any other value its text form.
std::wstring VariantToListText(const VARIANT& value);

}  // namespace kf

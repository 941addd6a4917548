#pragma once
// Property values as test failures show them.
#include <ostream>

#include "engine/core/Text.h"
#include "html/StyleTypes.h"

namespace kf {

inline void PrintTo(const TPropValue& value, std::ostream* os) {
    if (!value.IsPresent())
        *os << "(unassigned)";
    else if (value.IsText())
        *os << '"' << WideToUtf8(value.Text()) << '"';
    else
        *os << (value.IsOrdinal() ? "int " : "double ") << WideToUtf8(value.AsText());
}

}  // namespace kf

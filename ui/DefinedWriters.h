#pragma once
// The writing side of the defined properties (the stream data that string
// lists, pictures, list-view and tree-view items and image lists carry):
// each class's reader is declared with the class; the writers are listed
// here, one per class, and write the form their reader takes (the UTF-16
// one where a class reads two).
#include <span>
#include <string_view>

#include "ui/ClassInfo.h"
#include "ui/StreamValue.h"

namespace kf {

struct TDefinedWriter {
    const TClassInfo& (*Class)();
    std::wstring_view Name;
    // Fills Value and answers true when there is something to store.
    bool (*Write)(const TObject& object, TStreamValue& value);
};

// Every writer; one applies to the objects of its class and its descendants.
std::span<const TDefinedWriter> DefinedWriters();
// Adds the writer of a class that lives above this layer; its unit
// registers it when the program starts.
void RegisterDefinedWriter(const TDefinedWriter& writer);

}  // namespace kf

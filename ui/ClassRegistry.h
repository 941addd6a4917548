#pragma once
// The classes that form files may name: class names, without regard to
// case, to their descriptions (and through them to their factories).
#include <initializer_list>
#include <string_view>

namespace kf {

struct TClassInfo;

// Registering the same class again does nothing; another class under a
// registered name is refused (EComponentError).
void RegisterClasses(std::initializer_list<const TClassInfo*> types);
const TClassInfo* FindClass(std::wstring_view name);

}  // namespace kf

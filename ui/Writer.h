#pragma once
// Writes components as a component stream, the reader's counterpart: the
// root with its published properties, then every component the root owns
// under the component that contains it (a control under its parent, a menu
// item under its menu, anything without a container under the root), in
// the order the root owns them.
//
// A property is written unless it equals its default (ordinal properties
// with a declared default, empty texts, zero floats, unbound events, no
// object), it follows its parent's value (ParentFont and the like), or it
// cannot be set again (read-only values). Sub-objects (Font, Items) are
// written as dotted paths, their defined properties (string lists, picture
// data, items) through DefinedWriters; events by the name of the root's
// published method they run.
#include <functional>
#include <string>

#include "ui/Component.h"
#include "ui/StreamValue.h"

namespace kf {

// Answers whether a component owned by the root goes into the stream.
using TComponentFilter = std::function<bool(const TComponent&)>;

TStreamObject WriteComponentTree(const TComponent& root, const TComponentFilter& include = {});
// The binary component stream from its signature on, and the text form.
std::string ComponentToBinary(const TComponent& root, const TComponentFilter& include = {});
std::wstring ComponentToText(const TComponent& root, const TComponentFilter& include = {});

}  // namespace kf

#pragma once
// The native engine's operation queue: install commands held back until
// "Apply Changes" runs them as one block ("DELAYEDINSTALL"), four entries
// per operation (name, 1-based script line, argument comma text, setup
// platform at queue time), and the argument lists built from a script line.
// Main thread only; the engine thread reads the queue while the main thread
// waits for it.
#include "engine/core/TextList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TNativeQueue {
    std::vector<std::wstring> Entries;
    // Sum of the progress weights of every queued operation; never reset.
    uint64_t Weight = 0;
    // The leading items a command handler puts here before the spooler
    // builds the arguments of an operation that takes them.
    std::vector<std::wstring> PreArguments;
};
TNativeQueue& NativeQueue();

// The argument comma text of the script line LineIndex (1-based) for
// Operation; empty for "UNINSTALL", "DELAYEDINSTALL" and "ROLLBACK". Lists
// and Keys are the compiled script's parameter store and per-line keys.
std::wstring BuildNativeArguments(std::wstring_view operation, const ListSet& lists, const TTextList& keys,
                                  int lineIndex);
// The progress weight an operation adds when it is queued; "Copy/Move Local
// Files" weighs the bytes it will copy, measured now.
uint64_t NativeQueueWeightOf(std::wstring_view operation, std::wstring_view arguments);
// Appends the operation with its arguments and the current platform.
void QueueNativeOperation(std::wstring_view operation, const ListSet& lists, const TTextList& keys, int lineIndex);

}  // namespace kf

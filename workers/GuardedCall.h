#pragma once
// Calls into outside code (plug-in libraries) that may end in an exception
// it does not handle itself: such an exception abandons the call instead
// of ending the process. Exceptions that the outside code handles on its own
// never reach the guard, save a stack overflow: it leaves too little stack
// to look for the code's own handlers, and abandons the call at once.
#include <functional>

namespace kf {

// False when Call ended by an unhandled exception; its frames are then
// abandoned without unwinding (as a longjmp would), so Call must own
// nothing that needs cleaning up.
bool CallGuarded(const std::function<void()>& call);

}  // namespace kf

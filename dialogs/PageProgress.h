#pragma once
// Progress of the page shown without waiting and of the taskbar button,
// and the hand-over of the user's cancel request to the worker threads.
#include <cstdint>
#include <string>

namespace kf {

// Text "$VRYN$" takes text and numbers from the thread-progress variables.
// With MirrorCancel, "VRYN_thCancelled" follows "VRYN_IsCancelled". The
// page's progress controls follow: Tag 1 on a progress bar or gauge the
// running operation, Tag 1 on a static text or glow label the text, Tag
// 100 on a progress bar or gauge the percentage in the variable its Hint
// names. True when the setup is cancelled.
bool UpdateDialogProgress(std::wstring text, bool mirrorCancel, int64_t position, int64_t maximum,
                          int64_t minimum);

}  // namespace kf

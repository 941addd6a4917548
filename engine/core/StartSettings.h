#pragma once
// Process-wide start settings: no error dialogs of any kind. The runtime
// library writes its own error messages nowhere visible, an exception that
// no code catches ends the process quietly with kUncaughtExceptionExitCode,
// and Windows shows no critical-error or fault boxes (error mode 7).
namespace kf {

inline constexpr unsigned kUncaughtExceptionExitCode = 3;
inline constexpr unsigned kStartErrorMode = 7;  // SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOALIGNMENTFAULTEXCEPT

void ApplyProcessStartSettings();

}  // namespace kf

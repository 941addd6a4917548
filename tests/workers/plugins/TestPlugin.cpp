// Plug-in libraries for the plug-in tests, one source built several ways:
// KF_PLUGIN_WIDE exports "RunTimeExecuteW", KF_PLUGIN_ANSI only
// "RunTimeExecute", KF_PLUGIN_FAILS a wide entry answering -1,
// KF_PLUGIN_RAISES a wide entry that raises an exception it does not handle,
// KF_PLUGIN_OVERFLOWS a wide entry that overflows its stack,
// KF_PLUGIN_NONE no entry at all. KF_PLUGIN_IMPORTER, with KF_PLUGIN_WIDE,
// imports "kfhelper.dll" and returns its answer as KF_HELPER as well.
//
// The working entries return the variables KF_OUT (the parameter text they
// got), KF_SAW_IN ("TRUE" when the variables handed over hold KF_IN) and
// KF_GO_ON (the progress callback's answer). With the parameter "loop" they
// report progress until the callback answers stop (at most 10 s) and return
// KF_STOPPED as well. With "hang" they stop reporting and block for good on
// an event nobody sets, answering nothing, as a library stuck inside a lock
// does; the process's end ends them.
#include <windows.h>

#include <cstdint>
#include <string>

#if defined(KF_PLUGIN_OVERFLOWS)
#include "tests/StackOverflow.h"
#endif

#if defined(KF_PLUGIN_IMPORTER)
extern "C" __declspec(dllimport) const wchar_t* KfHelperName();
#endif

namespace {

template <typename Char>
std::basic_string<Char> Text(const char* ascii) {
    return std::basic_string<Char>(ascii, ascii + std::char_traits<char>::length(ascii));
}

template <typename Char>
std::basic_string<Char> Quoted(const Char* text) {
    std::basic_string<Char> quoted(1, Char('"'));
    for (; *text; ++text) {
        if (*text == Char('"')) quoted += Char('"');
        quoted += *text;
    }
    return quoted + Char('"');
}

template <typename Char, typename Progress>
int32_t Execute(const Char* variables, const Char* parameters, Progress progress, Char* buffer) {
    bool goOn = progress(50, Text<Char>("half").c_str());
    std::basic_string<Char> result = Text<Char>("KF_OUT,") + Quoted(parameters);
    result += Text<Char>(",KF_SAW_IN,");
    result += Text<Char>(std::basic_string<Char>(variables).find(Text<Char>("KF_IN")) != std::basic_string<Char>::npos
                             ? "TRUE" : "FALSE");
    result += Text<Char>(",KF_GO_ON,") + Text<Char>(goOn ? "TRUE" : "FALSE");
#if defined(KF_PLUGIN_IMPORTER)
    if constexpr (sizeof(Char) == sizeof(wchar_t)) result += std::basic_string<Char>(L",KF_HELPER,") + KfHelperName();
#endif
    if (std::basic_string<Char>(parameters) == Text<Char>("hang"))
        WaitForSingleObject(CreateEventW(nullptr, TRUE, FALSE, nullptr), INFINITE);
    if (std::basic_string<Char>(parameters) == Text<Char>("loop")) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000 && progress(75, Text<Char>("looping").c_str());)
            Sleep(20);
        result += Text<Char>(",KF_STOPPED,TRUE");
    }
    if (buffer) result.copy(buffer, result.size()), buffer[result.size()] = Char();
    return static_cast<int32_t>(result.size());
}

using TProgressW = unsigned char(__stdcall*)(int32_t, const wchar_t*);
using TProgressA = unsigned char(__stdcall*)(int32_t, const char*);

}  // namespace

#if defined(KF_PLUGIN_WIDE) || defined(KF_PLUGIN_FAILS) || defined(KF_PLUGIN_RAISES) || defined(KF_PLUGIN_OVERFLOWS)
extern "C" __declspec(dllexport) int32_t __stdcall RunTimeExecuteW(HWND, const wchar_t* variables,
                                                                   const wchar_t* parameters, TProgressW progress,
                                                                   int32_t*, wchar_t* buffer) {
#if defined(KF_PLUGIN_FAILS)
    return -1;
#elif defined(KF_PLUGIN_RAISES)
    RaiseException(0x0EEDFADE, 0, 0, nullptr);
    return 0;
#elif defined(KF_PLUGIN_OVERFLOWS)
    return kf::test::OverflowTheStack(0);
#else
    return Execute(variables, parameters, progress, buffer);
#endif
}
#endif

#if defined(KF_PLUGIN_ANSI)
extern "C" __declspec(dllexport) int32_t __stdcall RunTimeExecute(HWND, const char* variables, const char* parameters,
                                                                  TProgressA progress, int32_t*, char* buffer) {
    return Execute(variables, parameters, progress, buffer);
}
#endif

#if defined(KF_PLUGIN_NONE)
extern "C" __declspec(dllexport) int32_t __stdcall SomethingElse() { return 0; }
#endif

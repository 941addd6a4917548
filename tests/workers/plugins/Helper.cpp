// The library that the importing test plug-in imports. The genuine one
// answers "genuine"; the planted one (KF_HELPER_PLANTED) answers "planted"
// and, as soon as it is loaded, sets the process's environment variable
// KF_PLANTED_RAN, so that a test sees it ran even where no plug-in is
// called after it.
#include <windows.h>

extern "C" __declspec(dllexport) const wchar_t* KfHelperName() {
#if defined(KF_HELPER_PLANTED)
    return L"planted";
#else
    return L"genuine";
#endif
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
#if defined(KF_HELPER_PLANTED)
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(L"KF_PLANTED_RAN", L"TRUE");
#else
    (void)reason;
#endif
    return TRUE;
}

/* The whole exit code of a Windows program, which Wine's loader cuts to its
   low 8 bits on the way to the Unix shell (1603 arrives as 67):
   scripts/wine-run starts the program through this launcher, which waits
   for it and writes its exit code, in decimal, into the file named first.

       wine-run-exit.exe CODE-FILE PROGRAM [ARGUMENTS...]

   The program gets the launcher's own command line from PROGRAM on, as Wine
   wrote it, and the launcher's standard handles. A Unix path as PROGRAM
   becomes the Windows path Wine gives it, as when the shell starts the
   program itself. The launcher ends with 0 once the code is written, and
   with 125 when it could not start the program or write the code. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

typedef WCHAR *(CDECL *DosFileName)(const char *unixPath);

static const wchar_t *SkipBlanks(const wchar_t *p) {
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

/* The command line after its first argument, by the C runtime's rules:
   blanks end an argument outside quotes, and a quote escaped by an odd
   run of backslashes does not open or close one. */
static const wchar_t *SkipArgument(const wchar_t *p) {
    int quoted = 0;
    for (p = SkipBlanks(p); *p && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
        size_t slashes = 0;
        while (*p == L'\\') ++p, ++slashes;
        if (*p == L'"' && slashes % 2 == 0) quoted = !quoted;
        if (!*p) break;
    }
    return SkipBlanks(p);
}

/* Wine's Windows path of a Unix path; the text itself when it is none. */
static WCHAR *WindowsPath(const wchar_t *program) {
    char unixPath[MAX_PATH * 4];
    DosFileName convert = (DosFileName)(void (*)(void))GetProcAddress(GetModuleHandleW(L"kernel32"),
                                                                      "wine_get_dos_file_name");
    if (program[0] == L'/' && convert &&
        WideCharToMultiByte(CP_UTF8, 0, program, -1, unixPath, sizeof unixPath, NULL, NULL) > 0) {
        WCHAR *converted = convert(unixPath);
        if (converted) return converted;
    }
    return _wcsdup(program);
}

static void InheritStandardHandle(DWORD which, HANDLE *slot) {
    *slot = GetStdHandle(which);
    if (*slot && *slot != INVALID_HANDLE_VALUE) SetHandleInformation(*slot, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

static int Fail(const char *what, DWORD error) {
    fprintf(stderr, "wine-run-exit: %s (error %lu)\n", what, error);
    return 125;
}

/* Wine starts a prefix's desktop process when a program makes its first
   window. Programs started together each started one, and now and then one
   found the desktop before its display driver was named there: no window
   of that program could be made ("no driver could be loaded"). The
   launchers of a prefix make a first window one at a time, under a mutex
   of the prefix's server, so that the program starts with the desktop up. */
static void WaitForDesktop(void) {
    HANDLE turn = CreateMutexW(NULL, FALSE, L"KestrelforgeFirstWindow");
    if (turn) WaitForSingleObject(turn, 60000);
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    if (probe) DestroyWindow(probe);
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
}

int wmain(int argc, wchar_t **argv) {
    if (argc < 3) {
        fputs("usage: wine-run-exit CODE-FILE PROGRAM [ARGUMENTS...]\n", stderr);
        return 125;
    }
    const wchar_t *arguments = SkipArgument(SkipArgument(SkipArgument(GetCommandLineW())));
    const WCHAR *program = WindowsPath(argv[2]);
    size_t size = wcslen(program) + wcslen(arguments) + 4;
    WCHAR *commandLine = HeapAlloc(GetProcessHeap(), 0, size * sizeof(WCHAR));
    if (!commandLine) return Fail("out of memory", ERROR_OUTOFMEMORY);
    swprintf(commandLine, size, *arguments ? L"\"%ls\" %ls" : L"\"%ls\"", program, arguments);

    WaitForDesktop();
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    InheritStandardHandle(STD_INPUT_HANDLE, &startup.hStdInput);
    InheritStandardHandle(STD_OUTPUT_HANDLE, &startup.hStdOutput);
    InheritStandardHandle(STD_ERROR_HANDLE, &startup.hStdError);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(NULL, commandLine, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process))
        return Fail("cannot start the program", GetLastError());
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);

    FILE *file = _wfopen(WindowsPath(argv[1]), L"w");
    if (!file || fprintf(file, "%lu\n", code) < 0 || fclose(file) != 0) return Fail("cannot write the exit code", 0);
    return 0;
}

#include "engine/platform/Processes.h"
#include "engine/platform/Shutdown.h"

#include <gtest/gtest.h>

#include <string>

using namespace kf;

namespace {

std::wstring OwnExeName() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    return name.substr(name.rfind(L'\\') + 1);
}

std::wstring AsciiUpper(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = c - L'a' + L'A';
    return text;
}

}  // namespace

TEST(Processes, FindsProcessesByExecutableName) {
    EXPECT_TRUE(IsProcessRunning(AsciiUpper(OwnExeName())));
    EXPECT_NE(FindProcessId(OwnExeName()), 0u);
    EXPECT_FALSE(IsProcessRunning(L"no-such-program.exe"));
    EXPECT_EQ(FindProcessId(L"no-such-program.exe"), 0u);
}

TEST(Processes, RemoteTerminationEndsTheProcessWithItsCode) {
    // The child says it is ready, then waits for a line on a pipe that nobody
    // writes to (and starts no process of its own that could outlive the
    // test). The thread that ends it is made only once it is ready: under
    // Wine, a thread made in a process still starting up can deadlock it,
    // and the maker with it (seen once in a full parallel run).
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&inputRead, &inputWrite, &inherit, 0));
    ASSERT_TRUE(CreatePipe(&outputRead, &outputWrite, &inherit, 0));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    PROCESS_INFORMATION child{};
    wchar_t command[] = L"cmd.exe /c \"echo ready&set /p line=\"";
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                               &child));
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    char said[5] = "";
    DWORD read = 0;
    // Ends with the child's output, or at its end, which closes the pipe.
    EXPECT_TRUE(ReadFile(outputRead, said, sizeof said, &read, nullptr) && read == sizeof said) << "the child starts";
    EXPECT_TRUE(TerminateProcessRemote(child.dwProcessId, 42));
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    EXPECT_EQ(code, 42u);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(inputWrite);
    CloseHandle(outputRead);

    EXPECT_FALSE(TerminateProcessRemote(0x7FFFFFF0, 1)) << "no such process";
}

TEST(Processes, ServiceStates) {
    EXPECT_EQ(QueryServiceState(L"", L"no such service"), -1);
    EXPECT_EQ(QueryServiceState(L"", L"PlugPlay"), SERVICE_RUNNING);
}

TEST(Processes, FindOrCloseWindowByParts) {
    EXPECT_FALSE(FindOrCloseWindow(L"", L"", false));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"KfProbeWindowClass";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"KfProbeWindowClass", L"Probe title 7", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(FindOrCloseWindow(L"ProbeWindow", L"", false));
    EXPECT_TRUE(FindOrCloseWindow(L"", L"title 7", false));
    EXPECT_FALSE(FindOrCloseWindow(L"ProbeWindow", L"Title 7", false)) << "case-sensitive";
    EXPECT_TRUE(FindOrCloseWindow(L"KfProbe", L"Probe", true));
    MSG message;
    while (IsWindow(window) && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_FALSE(IsWindow(window)) << "the posted close destroyed it";
    UnregisterClassW(L"KfProbeWindowClass", nullptr);
}

namespace {

class TRecordingShutdown : public ISystemShutdown {
public:
    bool EndSession(UINT flags) override {
        asked = flags;
        return false;
    }
    UINT asked = 0;
};

}  // namespace

TEST(Processes, ShutdownGoesThroughTheSeamAndSetsTheFlag) {
    TRecordingShutdown shutdown;
    SetSystemShutdown(&shutdown);
    EXPECT_NE(ExitWindowsPrivileged(EWX_REBOOT), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(shutdown.asked, UINT(EWX_REBOOT));
    EXPECT_TRUE(IsShutdownRequested());
    SetSystemShutdown(nullptr);
}

/*
 * Carries out the host's orderly stop. The service starts a copy of itself in the host's session.
 * That copy attaches to the host's console, raises Ctrl+C there, and reports the outcome through
 * its exit status.
 */
#include "hoststop.h"

#include "commandline.h"

bool RequestHostStop(HANDLE sessionToken, DWORD hostProcessId)
{
    wchar_t executablePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, executablePath, MAX_PATH);
    TerminateCommandLine commandLine = terminateCommandLine(executablePath, hostProcessId);

    STARTUPINFOW startupInfo{};
    startupInfo.cb = sizeof(startupInfo);
    // The same desktop that the host is started on.
    startupInfo.lpDesktop = const_cast<LPWSTR>(L"winsta0\\default");
    PROCESS_INFORMATION terminator{};
    if (!CreateProcessAsUserW(sessionToken, executablePath, commandLine.text, nullptr, nullptr,
                              FALSE, DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT, nullptr,
                              nullptr, &startupInfo, &terminator)) {
        return false;
    }
    // Blocks with no time limit, so the exit status read next is final.
    WaitForSingleObject(terminator.hProcess, INFINITE);
    DWORD exitStatus = 0;
    const BOOL exitStatusRead = GetExitCodeProcess(terminator.hProcess, &exitStatus);
    CloseHandle(terminator.hProcess);
    CloseHandle(terminator.hThread);
    return exitStatusRead && exitStatus == 0;
}

DWORD SendConsoleCtrlC(DWORD processId)
{
    if (!AttachConsole(processId)) {
        return GetLastError();
    }
    // The Ctrl+C goes to every process on the console, this one included.
    SetConsoleCtrlHandler(nullptr, TRUE);
    // Process group 0 sends the event to every process sharing the attached console.
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        return GetLastError();
    }
    return NO_ERROR;
}

#pragma once

#include <windows.h>

// The platform operations of the supervision loop. The service fills the table
// with Windows and its own launch steps; tests fill it with a simulation.
struct SupervisionPlatform
{
    DWORD(WINAPI* waitForSingleObject)(HANDLE object, DWORD milliseconds);
    DWORD(WINAPI* waitForMultipleObjects)
    (DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
    DWORD(WINAPI* getLastError)();
    BOOL(WINAPI* setEvent)(HANDLE event);
    DWORD(WINAPI* activeConsoleSession)();
    HANDLE (*createSessionToken)(DWORD sessionId);
    LPVOID (*createUserEnvironment)(DWORD sessionId);
    HANDLE (*createHostJob)();
    // Starts the host with the token, environment and job; fills `host`.
    BOOL(*launchHost)
    (HANDLE sessionToken, LPVOID environment, HANDLE job, PROCESS_INFORMATION* host);
    BOOL(WINAPI* getExitCodeProcess)(HANDLE process, LPDWORD exitCode);
    bool (*requestHostStop)(HANDLE sessionToken, DWORD hostProcessId);
    BOOL(WINAPI* terminateProcess)(HANDLE process, UINT exitCode);
    BOOL(WINAPI* closeHandle)(HANDLE object);
    BOOL(WINAPI* destroyEnvironmentBlock)(LPVOID environment);
};

constexpr DWORD kPollInterval = 3000;
constexpr DWORD kHostGraceTime = 20000;
constexpr DWORD kForcedEndExitCode = ERROR_PROCESS_ABORTED;
constexpr DWORD kServiceStopExitCode = ERROR_SHUTDOWN_IN_PROGRESS;
constexpr DWORD kNoConsoleSession = 0xFFFFFFFF;

// Keeps the host running in the console session until the stop event is set:
// launches it after each poll, watches it, moves it to a new console session
// and stops it in an orderly way. Sets the stop event when the host exits
// with kServiceStopExitCode. Returns NO_ERROR after the stop event, or the
// error of the poll wait that failed.
DWORD superviseHost(const SupervisionPlatform& platform, HANDLE stopEvent, HANDLE sessionEvent);

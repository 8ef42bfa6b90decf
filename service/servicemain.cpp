#include "servicemain.h"

#include "controldecision.h"
#include "hoststop.h"
#include "launchsteps.h"
#include "servicestatus.h"
#include "supervision.h"

#include <userenv.h>

SERVICE_STATUS g_status{};
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;
HANDLE g_sessionEvent = nullptr;

namespace {

constexpr wchar_t kHostFileName[] = L"KorvantaTessalineCore.exe";
constexpr DWORD kHostCreationFlags =
    CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;

// Held for the whole run. The attribute list refers to the two cells, not to
// copies of their values, so each launch's job reaches it through the cell.
HANDLE hostLogCell = INVALID_HANDLE_VALUE;
HANDLE hostJobCell = nullptr;
STARTUPINFOEXW hostStartupInfo{};

template <typename WriteFields> void report(WriteFields writeFields)
{
    reportStatus(g_status, g_statusHandle, writeFields, SetServiceStatus);
}

void reportStopped(DWORD exitCode)
{
    report([exitCode](SERVICE_STATUS& status) { writeStopped(status, exitCode); });
}

BOOL launchHost(HANDLE sessionToken, LPVOID environment, HANDLE job, PROCESS_INFORMATION* host)
{
    hostJobCell = job;
    // Adds the job-list entry at the first launch; later ones find it in place.
    UpdateProcThreadAttribute(hostStartupInfo.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST,
                              &hostJobCell, sizeof(HANDLE), nullptr, nullptr);
    // No command line: the host takes no arguments. Inheritance is narrowed to
    // the log by the handle list.
    return CreateProcessAsUserW(sessionToken, kHostFileName, nullptr, nullptr, nullptr, TRUE,
                                kHostCreationFlags, environment, nullptr,
                                &hostStartupInfo.StartupInfo, host);
}

constexpr SupervisionPlatform kWindowsPlatform{
    .waitForSingleObject = WaitForSingleObject,
    .waitForMultipleObjects = WaitForMultipleObjects,
    .getLastError = GetLastError,
    .setEvent = SetEvent,
    .activeConsoleSession = WTSGetActiveConsoleSessionId,
    .createSessionToken = CreateSessionToken,
    .createUserEnvironment = CreateUserEnvironment,
    .createHostJob = CreateHostJob,
    .launchHost = launchHost,
    .getExitCodeProcess = GetExitCodeProcess,
    .requestHostStop = RequestHostStop,
    .terminateProcess = TerminateProcess,
    .closeHandle = CloseHandle,
    .destroyEnvironmentBlock = DestroyEnvironmentBlock,
};

bool prepareHostStartupInfo()
{
    hostLogCell = OpenHostLog();
    if (hostLogCell == INVALID_HANDLE_VALUE) {
        return false;
    }
    hostStartupInfo.StartupInfo.cb = sizeof(hostStartupInfo);
    hostStartupInfo.StartupInfo.lpDesktop = const_cast<LPWSTR>(L"winsta0\\default");
    hostStartupInfo.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    hostStartupInfo.StartupInfo.hStdOutput = hostLogCell;
    hostStartupInfo.StartupInfo.hStdError = hostLogCell;
    hostStartupInfo.lpAttributeList = CreateAttributeList(2);
    if (hostStartupInfo.lpAttributeList == nullptr) {
        return false;
    }
    // The log is the only handle the host inherits.
    UpdateProcThreadAttribute(hostStartupInfo.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                              &hostLogCell, sizeof(HANDLE), nullptr, nullptr);
    return true;
}

// Everything the run holds until the process ends; false with the Windows
// error in GetLastError when a step fails.
bool prepareServiceRun()
{
    g_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (g_stopEvent == nullptr) {
        return false;
    }
    g_sessionEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (g_sessionEvent == nullptr) {
        return false;
    }
    return prepareHostStartupInfo();
}

} // namespace

DWORD WINAPI ServiceControlHandler(DWORD control, DWORD eventType, LPVOID, LPVOID)
{
    const ControlDecision decision = decideControl(control, eventType);
    if (decision.reportsStopPending) {
        report(writeStopPending);
    }
    switch (decision.eventToSet) {
    case ControlEvent::Stop:
        SetEvent(g_stopEvent);
        break;
    case ControlEvent::SessionChange:
        SetEvent(g_sessionEvent);
        break;
    case ControlEvent::None:
        break;
    }
    return decision.result;
}

void WINAPI ServiceMain(DWORD, LPSTR*)
{
    g_statusHandle = RegisterServiceCtrlHandlerExA(kServiceName, ServiceControlHandler, nullptr);
    if (g_statusHandle == nullptr) {
        ExitProcess(GetLastError());
    }
    report(writeStartPending);
    if (!prepareServiceRun()) {
        reportStopped(GetLastError());
        return;
    }
    report(writeRunning);
    reportStopped(superviseHost(kWindowsPlatform, g_stopEvent, g_sessionEvent));
}

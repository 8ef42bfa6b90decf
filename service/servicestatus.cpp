/*
 * Writes the fields of each status report and provides the lock that keeps reports from
 * interleaving. The writers only change the record; reportStatus sends it.
 */
#include "servicestatus.h"

namespace {

constexpr DWORD kAcceptedControls =
    SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SESSIONCHANGE | SERVICE_ACCEPT_PRESHUTDOWN;
// The orderly stop of the host takes the --terminate process plus a 20 s grace.
constexpr DWORD kStopWaitHint = 30000;

// Statically initialised, so it is ready before the first report.
SRWLOCK statusLock = SRWLOCK_INIT;

} // namespace

void writeStartPending(SERVICE_STATUS& status)
{
    // Overwrites the whole record, so nothing is left over from before, and accepts no controls
    // while starting.
    status = {SERVICE_WIN32_OWN_PROCESS, SERVICE_START_PENDING, 0, NO_ERROR, 0, 0, 0};
}

void writeRunning(SERVICE_STATUS& status)
{
    status.dwCurrentState = SERVICE_RUNNING;
    status.dwControlsAccepted = kAcceptedControls;
}

void writeStopPending(SERVICE_STATUS& status)
{
    status.dwCurrentState = SERVICE_STOP_PENDING;
    // With no accepted controls, a second stop cannot arrive while stopping.
    status.dwControlsAccepted = 0;
    status.dwWaitHint = kStopWaitHint;
}

void writeStopped(SERVICE_STATUS& status, DWORD exitCode)
{
    status.dwWin32ExitCode = exitCode;
    status.dwCurrentState = SERVICE_STOPPED;
}

StatusLock::StatusLock()
{
    AcquireSRWLockExclusive(&statusLock);
}

StatusLock::~StatusLock()
{
    ReleaseSRWLockExclusive(&statusLock);
}

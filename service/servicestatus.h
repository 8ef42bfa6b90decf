#pragma once

#include <windows.h>

// The fields that each report writes into the service status record; every
// other field keeps the value of the previous report.
void writeStartPending(SERVICE_STATUS& status);
void writeRunning(SERVICE_STATUS& status);
void writeStopPending(SERVICE_STATUS& status);
// The exit code is 0 for an orderly stop, otherwise the Windows error that
// ended the service, so that its recovery actions can run.
void writeStopped(SERVICE_STATUS& status, DWORD exitCode);

// Held around every write of the status record and its report, so that the
// control handler and the service main thread never interleave.
class StatusLock
{
public:
    StatusLock();
    ~StatusLock();
    StatusLock(const StatusLock&) = delete;
    StatusLock& operator=(const StatusLock&) = delete;
};

using SendStatus = BOOL(WINAPI*)(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS);

// Writes and sends one report. Once stopped has been reported nothing more is:
// a stop-pending report racing the final one would revive a service that the
// service control manager has already let go.
template <typename WriteFields>
void reportStatus(SERVICE_STATUS& status, SERVICE_STATUS_HANDLE handle, WriteFields writeFields,
                  SendStatus send)
{
    StatusLock lock;
    if (status.dwCurrentState == SERVICE_STOPPED) {
        return;
    }
    writeFields(status);
    send(handle, &status);
}

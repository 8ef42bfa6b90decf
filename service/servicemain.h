#pragma once

#include <windows.h>

constexpr char kServiceName[] = "KorvantaTessalineService";

// Shared by the control handler on the dispatcher thread and the service main
// thread. The handles are written before the running report and only read
// afterwards; every write and report of the record is made under StatusLock.
extern SERVICE_STATUS g_status;
extern SERVICE_STATUS_HANDLE g_statusHandle;
extern HANDLE g_stopEvent;
extern HANDLE g_sessionEvent;

DWORD WINAPI ServiceControlHandler(DWORD control, DWORD eventType, LPVOID eventData,
                                   LPVOID context);
void WINAPI ServiceMain(DWORD argc, LPSTR* argv);

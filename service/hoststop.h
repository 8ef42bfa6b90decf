#pragma once

#include <windows.h>

// Runs a copy of this program in --terminate mode in the host's session, with
// the host's session token, and waits for it. True when it confirms that the
// console Ctrl+C went out.
bool RequestHostStop(HANDLE sessionToken, DWORD hostProcessId);

// The --terminate mode: a Ctrl+C on the console of the given process. Returns
// the exit status, 0 on success, otherwise the Windows error of the failed step.
DWORD SendConsoleCtrlC(DWORD processId);

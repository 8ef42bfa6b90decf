#pragma once

#include <windows.h>

// Each step returns what it made, or null (INVALID_HANDLE_VALUE for the log)
// with the Windows error in GetLastError, having released whatever it made
// before the failing call.

// The host's stdout and stderr: an inheritable handle to the log file in the
// temporary folder, emptied at every service start.
HANDLE OpenHostLog();

// An initialised process and thread attribute list for `count` attributes, in
// a block of the process heap.
LPPROC_THREAD_ATTRIBUTE_LIST CreateAttributeList(DWORD count);

// A primary token of the service's own account, placed in the given session.
HANDLE CreateSessionToken(DWORD sessionId);

// The environment block of the user logged on in the given session; null when
// nobody is logged on there.
LPVOID CreateUserEnvironment(DWORD sessionId);

// A job that ends its processes when its last handle closes and lets children
// break away.
HANDLE CreateHostJob();

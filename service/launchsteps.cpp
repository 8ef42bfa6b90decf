/*
 * Holds the separate steps that prepare a host launch: the log, the attribute list, a primary
 * token moved into the console session, the user's environment and the job. Each step releases its
 * own partial work, so the caller frees only what a step returns.
 */
#include "launchsteps.h"

#include <userenv.h>
#include <wchar.h>
#include <wtsapi32.h>

namespace {

constexpr wchar_t kHostLogName[] = L"korvanta-tessaline-service.log";

// The temporary folder (ending in a backslash) followed by the log's name.
bool buildHostLogPath(wchar_t (&path)[MAX_PATH])
{
    // The result is the length without the terminating null. When the buffer is too small, it is
    // the size needed instead, which is above MAX_PATH and so fails the next check.
    const DWORD folderLength = GetTempPathW(MAX_PATH, path);
    if (folderLength == 0) {
        return false;
    }
    // For example, a 250-character folder plus the 30-character name gives 280, which is at least
    // MAX_PATH (260), so the path is refused. A sum of 259 leaves room for the null.
    if (folderLength + wcslen(kHostLogName) >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    wcscat_s(path, MAX_PATH, kHostLogName);
    return true;
}

} // namespace

HANDLE OpenHostLog()
{
    wchar_t path[MAX_PATH];
    if (!buildHostLogPath(path)) {
        return INVALID_HANDLE_VALUE;
    }
    // Inheritable, so that the host can receive the log through the handle list.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // FILE_SHARE_READ lets the log be read while the host writes to it.
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0,
                       nullptr);
}

LPPROC_THREAD_ATTRIBUTE_LIST CreateAttributeList(DWORD count)
{
    SIZE_T size = 0;
    // Fails by design, reporting the size the list needs.
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    auto list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
    if (list == nullptr) {
        // HeapAlloc sets no error of its own.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!InitializeProcThreadAttributeList(list, count, 0, &size)) {
        // The start-up failure reports the initialisation's error, not the free's.
        const DWORD error = GetLastError();
        HeapFree(GetProcessHeap(), 0, list);
        SetLastError(error);
        return nullptr;
    }
    return list;
}

HANDLE CreateSessionToken(DWORD sessionId)
{
    HANDLE ownToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &ownToken)) {
        return nullptr;
    }
    HANDLE sessionToken = nullptr;
    const BOOL duplicated = DuplicateTokenEx(ownToken, TOKEN_ALL_ACCESS, nullptr,
                                             SecurityImpersonation, TokenPrimary, &sessionToken);
    CloseHandle(ownToken);
    if (!duplicated) {
        return nullptr;
    }
    // Changing the session id needs the TCB privilege; without it this step fails and the launch
    // is skipped.
    if (!SetTokenInformation(sessionToken, TokenSessionId, &sessionId, sizeof(sessionId))) {
        CloseHandle(sessionToken);
        return nullptr;
    }
    return sessionToken;
}

LPVOID CreateUserEnvironment(DWORD sessionId)
{
    HANDLE userToken = nullptr;
    if (!WTSQueryUserToken(sessionId, &userToken)) {
        return nullptr;
    }
    LPVOID environment = nullptr;
    // Only the user's variables: the host must not see the service's own.
    if (!CreateEnvironmentBlock(&environment, userToken, FALSE)) {
        // Reset so that the caller's null check sees the failure.
        environment = nullptr;
    }
    CloseHandle(userToken);
    return environment;
}

HANDLE CreateHostJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr) {
        return nullptr;
    }
    // Zeroed, so every other limit stays unset.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

/*
 * Runs the service's launch helpers against the real Windows calls in the test's own session: the
 * primary token and user environment made for a session, an attribute list with room for two
 * attributes, the opening mode of the host log, and the error the Ctrl+C sender returns. Every
 * test frees what it made with the matching platform call, so the tests can run in any order.
 */
#include "hoststop.h"
#include "launchsteps.h"

#include <userenv.h>

#include <gtest/gtest.h>

namespace {

DWORD currentSession()
{
    DWORD session = 0;
    // The result of ProcessIdToSessionId is not checked; a failure would leave session 0.
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

TEST(CreateSessionToken, IsAPrimaryTokenOfTheGivenSession)
{
    const HANDLE token = CreateSessionToken(currentSession());
    ASSERT_NE(token, nullptr);
    TOKEN_TYPE type{};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenType, &type, sizeof(type), &size));
    EXPECT_EQ(type, TokenPrimary);
    // Preset to a value no session has, so the check cannot pass on a value the call never wrote.
    DWORD session = 0xFFFFFFFF;
    ASSERT_TRUE(GetTokenInformation(token, TokenSessionId, &session, sizeof(session), &size));
    EXPECT_EQ(session, currentSession());
    CloseHandle(token);
}

TEST(CreateUserEnvironment, HoldsTheLoggedOnUsersVariables)
{
    const LPVOID environment = CreateUserEnvironment(currentSession());
    ASSERT_NE(environment, nullptr);
    bool hasUserProfile = false;
    // The environment block is a series of NUL-terminated wide strings ended by an empty one; 12
    // is the length of "USERPROFILE=", compared without regard to case.
    for (auto entry = static_cast<const wchar_t*>(environment); *entry != L'\0';
         entry += wcslen(entry) + 1) {
        hasUserProfile = hasUserProfile || _wcsnicmp(entry, L"USERPROFILE=", 12) == 0;
    }
    EXPECT_TRUE(hasUserProfile);
    DestroyEnvironmentBlock(environment);
}

TEST(CreateAttributeList, TakesAHandleListAndAJobList)
{
    const LPPROC_THREAD_ATTRIBUTE_LIST list = CreateAttributeList(2);
    ASSERT_NE(list, nullptr);
    // UpdateProcThreadAttribute keeps pointers to these cells, so they must live until the list is
    // deleted.
    HANDLE logCell = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE jobCell = nullptr;
    // Both updates succeed only if the list was made with room for two attributes.
    EXPECT_TRUE(UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &logCell,
                                          sizeof(HANDLE), nullptr, nullptr));
    EXPECT_TRUE(UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &jobCell,
                                          sizeof(HANDLE), nullptr, nullptr));
    DeleteProcThreadAttributeList(list);
    // The list is freed from the process heap, so CreateAttributeList must take its memory from
    // there.
    HeapFree(GetProcessHeap(), 0, list);
}

// Emptied at each opening; write access only, inheritable; others may read it
// while it is held, but neither write nor delete it.
TEST(OpenHostLog, EmptiesTheLogAndSharesItForReadingOnly)
{
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, path);
    wcscat_s(path, MAX_PATH, L"korvanta-tessaline-service.log");
    const HANDLE earlier = OpenHostLog();
    ASSERT_NE(earlier, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // One byte is written so that the zero size after the second opening shows the file was
    // emptied.
    ASSERT_TRUE(WriteFile(earlier, "x", 1, &written, nullptr));
    CloseHandle(earlier);

    const HANDLE log = OpenHostLog();
    ASSERT_NE(log, INVALID_HANDLE_VALUE);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(log, &flags));
    EXPECT_TRUE(flags & HANDLE_FLAG_INHERIT);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(log, &size));
    EXPECT_EQ(size.QuadPart, 0);
    char byte = 0;
    // Reading fails because the handle was opened for writing only.
    EXPECT_FALSE(ReadFile(log, &byte, 1, &written, nullptr));
    // The other opener must share writing because the log holds write access; reading is then
    // allowed because the log shares it.
    const HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    const HANDLE writer = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    // A second writer and a delete are refused because the log shares neither writing nor
    // deletion.
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(path));
    CloseHandle(log);
}

// Process id 0 names no console: the failure is the exit status, never 0.
TEST(SendConsoleCtrlC, ReportsTheErrorOfAFailedAttach)
{
    EXPECT_NE(SendConsoleCtrlC(0), static_cast<DWORD>(NO_ERROR));
}

} // namespace

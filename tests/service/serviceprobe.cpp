// Reads what the shell cannot see of a service or a process under Wine: the
// accepted controls, full 32-bit exit codes and the moment a state is reached.
//   serviceprobe status <service>
//   serviceprobe wait <service> <state> <timeout ms>   prints at=<unix ms>
//   serviceprobe stop-time <service> <timeout ms>      stop control to STOPPED, in ms
//   serviceprobe exitcode <pid> <timeout ms>
//   serviceprobe alive <pid>
#include "wallclock.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds a connection to the service control manager and one service opened with query and stop
// rights, and closes both in the destructor, the service first. Copying is deleted so that each
// handle is closed once.
class Service
{
public:
    explicit Service(const char* name)
    {
        manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
        if (manager_ != nullptr) {
            // The service is opened only when the manager opened; otherwise service_ stays null
            // and opened() reports false.
            service_ = OpenServiceA(manager_, name, SERVICE_QUERY_STATUS | SERVICE_STOP);
        }
    }
    ~Service()
    {
        if (service_ != nullptr) {
            CloseServiceHandle(service_);
        }
        if (manager_ != nullptr) {
            CloseServiceHandle(manager_);
        }
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    bool opened() const { return service_ != nullptr; }

    // Returns whatever QueryServiceStatusEx reports; the required size it writes to `needed` is
    // not read, because the buffer is exactly one SERVICE_STATUS_PROCESS.
    bool query(SERVICE_STATUS_PROCESS& status) const
    {
        DWORD needed = 0;
        return QueryServiceStatusEx(service_, SC_STATUS_PROCESS_INFO,
                                    reinterpret_cast<LPBYTE>(&status), sizeof(status), &needed);
    }

    // The status that ControlService writes back is dropped; callers learn the outcome by polling
    // with waitFor.
    bool stop() const
    {
        SERVICE_STATUS status;
        return ControlService(service_, SERVICE_CONTROL_STOP, &status);
    }

    // Polls until the service reports `state`; false on time-out.
    bool waitFor(DWORD state, DWORD timeoutMs) const
    {
        // The 64-bit tick count does not wrap within a run, so the deadline is a plain sum.
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        SERVICE_STATUS_PROCESS status{};
        // The loop also ends when a query fails, and the result then rests on the last record
        // read. A failure on the first pass leaves the zeroed record, whose state 0 matches no
        // service state.
        while (query(status) && status.dwCurrentState != state) {
            if (GetTickCount64() >= deadline) {
                return false;
            }
            // Polling every 10 ms bounds how late a reported time can be, apart from scheduling.
            Sleep(10);
        }
        return status.dwCurrentState == state;
    }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

// Exit status 2 means the status could not be read; 0 means the fields were printed.
int printStatus(const Service& service)
{
    SERVICE_STATUS_PROCESS status{};
    if (!service.query(status)) {
        return 2;
    }
    printf("state=%lu controls=0x%lx exit=%lu specific=%lu waithint=%lu\n", status.dwCurrentState,
           status.dwControlsAccepted, status.dwWin32ExitCode, status.dwServiceSpecificExitCode,
           status.dwWaitHint);
    return 0;
}

int waitForState(const Service& service, DWORD state, DWORD timeoutMs)
{
    // On a time-out the last known status is printed, so the caller sees where the service stayed.
    if (!service.waitFor(state, timeoutMs)) {
        printStatus(service);
        return 1;
    }
    printf("at=%llu\n", unixMilliseconds());
    return 0;
}

int measureStop(const Service& service, DWORD timeoutMs)
{
    // The clock starts before the stop control, so the figure includes delivering the control as
    // well as the service's own shutdown.
    const ULONGLONG start = GetTickCount64();
    // Exit status 1 covers both a refused stop control and not reaching STOPPED in time; nothing
    // is printed in either case.
    if (!service.stop() || !service.waitFor(SERVICE_STOPPED, timeoutMs)) {
        return 1;
    }
    printf("stop-ms=%llu\n", GetTickCount64() - start);
    return 0;
}

int printExitCode(DWORD processId, DWORD timeoutMs)
{
    // Exit status 2 if the process cannot be opened, 1 if it does not end within the time-out or
    // its code cannot be read.
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return 2;
    }
    DWORD exitCode = 0;
    // The && asks for the exit code only after the wait has seen the process end, so a running
    // process never reports STILL_ACTIVE as its code.
    const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    if (!ended) {
        return 1;
    }
    printf("exit=%lu\n", exitCode);
    return 0;
}

int printAlive(DWORD processId)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // A process that cannot be opened counts as gone, and so does one whose handle is already
    // signalled.
    const bool alive = process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    if (process != nullptr) {
        CloseHandle(process);
    }
    // The exit status is always 0; the answer is only in the printed word.
    puts(alive ? "alive" : "gone");
    return 0;
}

DWORD numberArgument(const char* text)
{
    // Base-10 strtoul without an error check: text that is not a number gives 0.
    return static_cast<DWORD>(strtoul(text, nullptr, 10));
}

int runServiceCommand(int argc, char** argv)
{
    // argv[2] is the service name for every service command, and the service is opened before the
    // command is checked, so an unknown service gives 2 even for an unknown command.
    const Service service(argv[2]);
    if (!service.opened()) {
        return 2;
    }
    const char* command = argv[1];
    if (strcmp(command, "status") == 0) {
        return printStatus(service);
    }
    if (strcmp(command, "wait") == 0 && argc == 5) {
        return waitForState(service, numberArgument(argv[3]), numberArgument(argv[4]));
    }
    if (strcmp(command, "stop-time") == 0 && argc == 4) {
        return measureStop(service, numberArgument(argv[3]));
    }
    // Exit status 3 stands for an unknown command or a wrong argument count.
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 3;
    }
    // Process commands are tried first, so "exitcode" and "alive" never connect to the service
    // control manager; "alive" ignores any extra arguments.
    if (strcmp(argv[1], "exitcode") == 0 && argc == 4) {
        return printExitCode(numberArgument(argv[2]), numberArgument(argv[3]));
    }
    if (strcmp(argv[1], "alive") == 0) {
        return printAlive(numberArgument(argv[2]));
    }
    return runServiceCommand(argc, argv);
}

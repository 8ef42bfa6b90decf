// A stand-in streaming host for the service's tests under Wine. It takes no
// arguments, like the real host; it reads what to do from
// "testhost-behaviour.txt" beside it, one line:
//   ctrlc                 end with 0 on Ctrl+C (also when nothing is given)
//   ignore-ctrlc          note each Ctrl+C and run on
//   exit <code> <ms>      exit with <code> after <ms> milliseconds
//   children              start a child inside the job and one that breaks
//                         away, then end with 0 on Ctrl+C
// Every line it writes names its process id and the wall-clock time in
// milliseconds since 1970, so that scripts can measure delays.
#include "wallclock.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr wchar_t kBehaviourFileName[] = L"testhost-behaviour.txt";
constexpr wchar_t kChildArgument[] = L"child";

// Written straight to the handle so that nothing waits in a runtime buffer
// when the process is ended by force.
void writeLine(DWORD standardHandle, const std::string& text)
{
    const std::string line = "host " + std::to_string(GetCurrentProcessId()) + " " + text +
                             " at=" + std::to_string(unixMilliseconds()) + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(standardHandle), line.data(), static_cast<DWORD>(line.size()), &written,
              nullptr);
}

std::wstring executableFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

std::string readBehaviour()
{
    const std::wstring path = executableFolder() + kBehaviourFileName;
    FILE* file = _wfopen(path.c_str(), L"r");
    if (file == nullptr) {
        return "ctrlc";
    }
    char line[128] = {};
    fgets(line, sizeof(line), file);
    fclose(file);
    return line;
}

BOOL WINAPI endOnCtrlC(DWORD event)
{
    if (event != CTRL_C_EVENT) {
        return FALSE;
    }
    writeLine(STD_OUTPUT_HANDLE, "got ctrl-c, exiting 0");
    ExitProcess(0);
}

BOOL WINAPI ignoreCtrlC(DWORD event)
{
    if (event != CTRL_C_EVENT) {
        return FALSE;
    }
    writeLine(STD_OUTPUT_HANDLE, "got ctrl-c, ignoring it");
    return TRUE;
}

void startChild(DWORD extraFlags, const char* kind)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" " + kChildArgument;
    STARTUPINFOW startupInfo{};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION child{};
    // A console of its own keeps the child out of the host's Ctrl+C, so only
    // the job decides whether it survives.
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | extraFlags, nullptr, nullptr, &startupInfo, &child)) {
        writeLine(STD_ERROR_HANDLE, std::string("could not start ") + kind + " child, error " +
                                        std::to_string(GetLastError()));
        return;
    }
    writeLine(STD_OUTPUT_HANDLE,
              std::string("started ") + kind + " child " + std::to_string(child.dwProcessId));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

int runHost()
{
    const std::string behaviour = readBehaviour();
    writeLine(STD_OUTPUT_HANDLE,
              "started with behaviour " + behaviour.substr(0, behaviour.find('\n')));
    writeLine(STD_ERROR_HANDLE, "says hello on stderr");
    if (behaviour.rfind("exit", 0) == 0) {
        unsigned long code = 0;
        unsigned long delay = 0;
        sscanf(behaviour.c_str(), "exit %lu %lu", &code, &delay);
        Sleep(delay);
        writeLine(STD_OUTPUT_HANDLE, "exits " + std::to_string(code));
        return static_cast<int>(code);
    }
    if (behaviour.rfind("ignore-ctrlc", 0) == 0) {
        SetConsoleCtrlHandler(ignoreCtrlC, TRUE);
    } else {
        SetConsoleCtrlHandler(endOnCtrlC, TRUE);
    }
    if (behaviour.rfind("children", 0) == 0) {
        startChild(0, "in-job");
        startChild(CREATE_BREAKAWAY_FROM_JOB, "breakaway");
    }
    Sleep(INFINITE);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wstring(argv[1]) == kChildArgument) {
        SetConsoleCtrlHandler(nullptr, TRUE);
        Sleep(INFINITE);
    }
    return runHost();
}

#include "commandline.h"
#include "hoststop.h"
#include "servicemain.h"

namespace {

const SERVICE_TABLE_ENTRYA kServiceTable[] = {
    {const_cast<LPSTR>(kServiceName), ServiceMain},
    {nullptr, nullptr},
};

// The host's file name is resolved against the working directory, and the
// host and the --terminate process inherit it.
void enterServiceWorkingDirectory()
{
    wchar_t executablePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, executablePath, MAX_PATH);
    cutToServiceWorkingDirectory(executablePath);
    SetCurrentDirectoryW(executablePath);
}

} // namespace

int main(int argc, char** argv)
{
    if (isTerminateCommandLine(argc, argv)) {
        return static_cast<int>(SendConsoleCtrlC(processIdFromArgument(argv[2])));
    }
    enterServiceWorkingDirectory();
    // Fails at once, returning 0, when the process was not started as a service.
    return StartServiceCtrlDispatcherA(kServiceTable);
}

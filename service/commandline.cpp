/*
 * Parses and builds the --terminate command line and finds the service's working directory from
 * the executable's path, all in place or in fixed buffers.
 */
#include "commandline.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

void cutAtLastBackslash(wchar_t* path)
{
    // A path with no backslash is left unchanged.
    wchar_t* const backslash = std::wcsrchr(path, L'\\');
    if (backslash != nullptr) {
        *backslash = L'\0';
    }
}

} // namespace

bool isTerminateCommandLine(int argc, const char* const* argv)
{
    return argc == 3 && std::strcmp(argv[1], "--terminate") == 0;
}

DWORD processIdFromArgument(const char* argument)
{
    // Text that is not a number gives 0.
    return static_cast<DWORD>(std::atol(argument));
}

void cutToServiceWorkingDirectory(wchar_t* executablePath)
{
    // Two cuts, for example C:\app\bin\svc.exe becomes C:\app\bin and then C:\app.
    cutAtLastBackslash(executablePath);
    cutAtLastBackslash(executablePath);
}

TerminateCommandLine terminateCommandLine(const wchar_t* executablePath, DWORD processId)
{
    TerminateCommandLine commandLine{};
    std::swprintf(commandLine.text, std::size(commandLine.text), L"\"%ls\" --terminate %lu",
                  executablePath, static_cast<unsigned long>(processId));
    return commandLine;
}

#include "commandline.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

void cutAtLastBackslash(std::wstring& path)
{
    const std::wstring::size_type backslash = path.rfind(L'\\');
    if (backslash != std::wstring::npos) {
        path.erase(backslash);
    }
}

} // namespace

bool isTerminateCommandLine(int argc, const char* const* argv)
{
    return argc == 3 && std::strcmp(argv[1], "--terminate") == 0;
}

DWORD processIdFromArgument(const char* argument)
{
    return static_cast<DWORD>(std::atol(argument));
}

std::wstring serviceWorkingDirectory(std::wstring executablePath)
{
    cutAtLastBackslash(executablePath);
    cutAtLastBackslash(executablePath);
    return executablePath;
}

TerminateCommandLine terminateCommandLine(const wchar_t* executablePath, DWORD processId)
{
    TerminateCommandLine commandLine{};
    std::swprintf(commandLine.text, std::size(commandLine.text), L"\"%ls\" --terminate %lu",
                  executablePath, static_cast<unsigned long>(processId));
    return commandLine;
}

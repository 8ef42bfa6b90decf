#pragma once

#include <windows.h>

#include <iterator>

// True for exactly "--terminate" and one further argument after the program
// name; every other command line runs the service.
bool isTerminateCommandLine(int argc, const char* const* argv);

// The host's process id as the --terminate process reads it: atol, with a
// negative value passed on as the unsigned number with the same bits.
DWORD processIdFromArgument(const char* argument);

// Cuts the executable's path, in place, to the folder above the one that holds
// the executable: the service's working directory, where the streaming host lies.
void cutToServiceWorkingDirectory(wchar_t* executablePath);

// Room for a quoted path of up to MAX_PATH - 1 characters and the longest id.
constexpr size_t kTerminateCommandLineSize =
    MAX_PATH + std::size(L"\"\" --terminate 4294967295") - 1;

// A fixed buffer that the process creation may write to. Nothing is allocated,
// so the orderly stop has no out-of-memory case.
struct TerminateCommandLine
{
    wchar_t text[kTerminateCommandLineSize];
};

// The command line of the --terminate process for the host's process id. The
// path is quoted so that it stays one argument even when it holds blanks.
TerminateCommandLine terminateCommandLine(const wchar_t* executablePath, DWORD processId);

#pragma once

#include <windows.h>

#include <string>

// True for exactly "--terminate" and one further argument after the program
// name; every other command line runs the service.
bool isTerminateCommandLine(int argc, const char* const* argv);

// The host's process id as the --terminate process reads it: atol, with a
// negative value passed on as the unsigned number with the same bits.
DWORD processIdFromArgument(const char* argument);

// The folder above the one that holds the executable: the service's working
// directory, where the streaming host lies.
std::wstring serviceWorkingDirectory(std::wstring executablePath);

// The command line of the --terminate process for the host's process id. The
// path is quoted so that it stays one argument even when it holds blanks.
std::wstring terminateCommandLine(const std::wstring& executablePath, DWORD processId);

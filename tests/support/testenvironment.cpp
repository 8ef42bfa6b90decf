/*
 * Before main, re-executes each test program through TEST_LAUNCHER, passing its own path and
 * unchanged arguments, unless it already runs inside the test environment. A program started there
 * is recognised by the environment flag plus a private keyring bus equal to the session bus.
 */
#include "testenvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

bool TestEnvironment::usesPrivateKeyring()
{
    const QByteArray privateBus = qgetenv("TESSALINE_PRIVATE_KEYRING");
    // An empty value never matches, so two unset variables don't count as a private bus.
    return !privateBus.isEmpty() && privateBus == qgetenv("DBUS_SESSION_BUS_ADDRESS");
}

namespace {

bool insideTestEnvironment()
{
    return qEnvironmentVariableIsSet("TESSALINE_TEST_ENVIRONMENT") &&
           TestEnvironment::usesPrivateKeyring();
}

// Before main, and so before any test: glibc hands a constructor the program's
// arguments, which the run inside the environment gets unchanged.
__attribute__((constructor)) void enterTestEnvironment(int argc, char** argv, char**)
{
    if (insideTestEnvironment())
        return;
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (!error) {
        std::vector<char*> arguments{const_cast<char*>(TEST_LAUNCHER),
                                     const_cast<char*>(program.c_str())};
        arguments.insert(arguments.end(), argv + 1, argv + argc);
        arguments.push_back(nullptr);
        // execv returns only on failure, leaving the reason in errno.
        execv(TEST_LAUNCHER, arguments.data());
        error.assign(errno, std::generic_category());
    }
    std::fprintf(stderr, "%s: could not run in the test environment of %s: %s\n", argv[0],
                 TEST_LAUNCHER, error.message().c_str());
    // _Exit skips atexit handlers and static destructors.
    std::_Exit(EXIT_FAILURE);
}

} // namespace

#include "supervision.h"

namespace {

// One running host and what its launch holds until the clean-up.
struct RunningHost
{
    DWORD sessionId;
    HANDLE sessionToken;
    HANDLE job;
    PROCESS_INFORMATION process;
};

enum WatchIndex : DWORD { kStopRequested, kHostEnded, kConsoleConnected };

// Ctrl+C through the --terminate process, then the grace time; a forced end
// when either fails. The clean-up's closing of the job ends the host anyway.
void stopHost(const SupervisionPlatform& platform, const RunningHost& host)
{
    const bool ctrlCDelivered =
        platform.requestHostStop(host.sessionToken, host.process.dwProcessId);
    if (ctrlCDelivered &&
        platform.waitForSingleObject(host.process.hProcess, kHostGraceTime) == WAIT_OBJECT_0) {
        return;
    }
    platform.terminateProcess(host.process.hProcess, kForcedEndExitCode);
}

void endServiceOnStopCode(const SupervisionPlatform& platform, const RunningHost& host,
                          HANDLE stopEvent)
{
    DWORD exitCode = 0;
    if (platform.getExitCodeProcess(host.process.hProcess, &exitCode) &&
        exitCode == kServiceStopExitCode) {
        platform.setEvent(stopEvent);
    }
}

// Watches until the host has ended or has to be stopped. A failed wait leaves
// without the orderly stop: waiting again could spin on the same failure.
void watchHost(const SupervisionPlatform& platform, const RunningHost& host, HANDLE stopEvent,
               HANDLE sessionEvent)
{
    const HANDLE watched[] = {stopEvent, host.process.hProcess, sessionEvent};
    for (;;) {
        switch (platform.waitForMultipleObjects(3, watched, FALSE, INFINITE)) {
        case WAIT_OBJECT_0 + kStopRequested:
            stopHost(platform, host);
            return;
        case WAIT_OBJECT_0 + kHostEnded:
            endServiceOnStopCode(platform, host, stopEvent);
            return;
        case WAIT_OBJECT_0 + kConsoleConnected:
            if (platform.activeConsoleSession() != host.sessionId) {
                stopHost(platform, host);
                return;
            }
            break;
        default:
            return;
        }
    }
}

void cleanUp(const SupervisionPlatform& platform, const RunningHost& host)
{
    platform.closeHandle(host.process.hThread);
    platform.closeHandle(host.process.hProcess);
    platform.closeHandle(host.sessionToken);
    // The job's only handle: closing it ends whatever still runs inside.
    platform.closeHandle(host.job);
}

// One launch: prepares it, runs and watches the host, and releases everything
// it made. Returns early, released, when a preparation step fails.
void runLaunch(const SupervisionPlatform& platform, HANDLE stopEvent, HANDLE sessionEvent)
{
    RunningHost host{};
    host.sessionId = platform.activeConsoleSession();
    if (host.sessionId == kNoConsoleSession) {
        return;
    }
    host.sessionToken = platform.createSessionToken(host.sessionId);
    if (host.sessionToken == nullptr) {
        return;
    }
    const LPVOID environment = platform.createUserEnvironment(host.sessionId);
    if (environment == nullptr) {
        platform.closeHandle(host.sessionToken);
        return;
    }
    host.job = platform.createHostJob();
    if (host.job == nullptr) {
        platform.destroyEnvironmentBlock(environment);
        platform.closeHandle(host.sessionToken);
        return;
    }
    const BOOL launched =
        platform.launchHost(host.sessionToken, environment, host.job, &host.process);
    platform.destroyEnvironmentBlock(environment);
    if (!launched) {
        platform.closeHandle(host.sessionToken);
        platform.closeHandle(host.job);
        return;
    }
    watchHost(platform, host, stopEvent, sessionEvent);
    cleanUp(platform, host);
}

// Never NO_ERROR: a failure must not read as an orderly stop.
DWORD errorOfFailedWait(const SupervisionPlatform& platform)
{
    const DWORD error = platform.getLastError();
    return error != NO_ERROR ? error : ERROR_GEN_FAILURE;
}

} // namespace

DWORD superviseHost(const SupervisionPlatform& platform, HANDLE stopEvent, HANDLE sessionEvent)
{
    for (;;) {
        const DWORD poll = platform.waitForSingleObject(stopEvent, kPollInterval);
        if (poll == WAIT_OBJECT_0) {
            return NO_ERROR;
        }
        // Only a time-out goes on: a poll that fails would fail again at once,
        // and looping on it would launch hosts without the pause.
        if (poll != WAIT_TIMEOUT) {
            return errorOfFailedWait(platform);
        }
        runLaunch(platform, stopEvent, sessionEvent);
    }
}

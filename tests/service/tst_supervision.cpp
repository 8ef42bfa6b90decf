/*
 * Drives superviseHost through a SupervisionPlatform whose every operation acts on one World, so
 * the loop's whole sequence of platform calls can be compared with an expected trace. Each wait of
 * the loop consumes the next scripted Happening and applies its effects before answering.
 * launchOf, cleanUpOf and orderlyStopOf build the trace pieces for host number n, and the tests
 * join them with operator+. The global world pointer is set in SetUp and cleared in TearDown,
 * which also checks that every handle was released and the whole script was used.
 */
#include "supervision.h"

#include "casename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// Something that happens in the simulated world while the loop waits.
struct Happening
{
    // Several flags may be set in one happening; happen applies all of them before the wait
    // answers.
    bool stop = false;
    bool hostExits = false;
    DWORD hostExitCode = 0;
    bool consoleConnects = false;
    DWORD consoleSession = 0;
    bool waitFails = false;
    // What the thread's last error reads after a failed wait.
    DWORD waitError = ERROR_INVALID_HANDLE;
};

Happening nothingHappens()
{
    return {};
}

Happening stopRequested()
{
    // Designated initializers leave every other field at its default.
    return {.stop = true};
}

Happening hostExits(DWORD code)
{
    return {.hostExits = true, .hostExitCode = code};
}

Happening consoleConnects(DWORD session)
{
    return {.consoleConnects = true, .consoleSession = session};
}

// The wait during which it happens fails.
Happening waitFails(DWORD error = ERROR_INVALID_HANDLE)
{
    return {.waitFails = true, .waitError = error};
}

// These values are only compared, never used as real handles; they lie below nextHandle's start,
// so they cannot collide with a made handle.
const HANDLE kStopEvent = reinterpret_cast<HANDLE>(0x10);
const HANDLE kSessionEvent = reinterpret_cast<HANDLE>(0x20);

// A console, its logged-on user and the host, as the supervision loop sees
// them through its platform operations. Each wait of the loop lets the next
// scripted happening occur; when the script runs out, a stop is requested.
// Every call is written to `trace`, and every handle made is tracked until
// it is released.
struct World
{
    // The script.
    std::deque<Happening> happenings;
    // The console starts in session 1, which is why launchOf defaults to session 1.
    DWORD consoleSession = 1;
    // Each switch below makes one step of a launch, or of a stop, fail or behave otherwise.
    bool sessionTokenFails = false;
    bool userLoggedOn = true;
    bool jobFails = false;
    bool hostFileMissing = false;
    bool exitCodeReadable = true;
    bool ctrlCDelivered = true;
    bool hostHonoursCtrlC = true;

    // The state.
    bool stopSignalled = false;
    bool sessionSignalled = false;
    bool hostRunning = false;
    DWORD hostExitCode = STILL_ACTIVE;
    // Counts session-token requests, one per launch attempt that got past the console check, and
    // numbers the handles made during that attempt.
    int launches = 0;
    DWORD lastError = NO_ERROR;
    // Each made handle gets a fresh value from 0x1000 on; values are never reused, so a stale
    // handle cannot pass for a new one.
    UINT_PTR nextHandle = 0x1000;
    // Maps each open handle to its name; it catches leaks in TearDown, double releases and use of
    // handles that are not open.
    std::map<HANDLE, std::string> open;
    std::vector<std::string> trace;

    // The name is the kind followed by the attempt number; make("job") in the second attempt gives
    // "job2".
    HANDLE make(const std::string& kind)
    {
        const HANDLE handle = reinterpret_cast<HANDLE>(nextHandle++);
        open[handle] = kind + std::to_string(launches);
        return handle;
    }

    std::string release(HANDLE handle)
    {
        const auto found = open.find(handle);
        if (found == open.end()) {
            // A release of an unknown handle, such as a second close, fails the test but returns
            // "?" so the trace stays complete.
            ADD_FAILURE() << "released a handle that is not open";
            return "?";
        }
        const std::string name = found->second;
        open.erase(found);
        return name;
    }

    const std::string& nameOf(HANDLE handle)
    {
        // Static so that the returned reference stays valid after the call.
        static const std::string notOpen = "(not open)";
        const auto found = open.find(handle);
        if (found == open.end()) {
            ADD_FAILURE() << "used a handle that is not open";
            return notOpen;
        }
        return found->second;
    }

    Happening happen()
    {
        // An empty script requests a stop, so every run ends; the default happening returned
        // reports no failed wait.
        if (happenings.empty()) {
            stopSignalled = true;
            return {};
        }
        const Happening next = happenings.front();
        happenings.pop_front();
        // Once set, the stop stays set; later happenings cannot clear it.
        stopSignalled = stopSignalled || next.stop;
        if (next.waitFails) {
            lastError = next.waitError;
        }
        if (next.hostExits) {
            endHost(next.hostExitCode);
        }
        if (next.consoleConnects) {
            consoleSession = next.consoleSession;
            sessionSignalled = true;
        }
        return next;
    }

    void endHost(DWORD code)
    {
        // Only the first end counts, so a later terminate or job close cannot overwrite the code;
        // a host that ended on Ctrl+C keeps 0.
        if (hostRunning) {
            hostRunning = false;
            hostExitCode = code;
        }
    }
};

World* world = nullptr;

// A wait on the stop event is the loop's poll, which must use 3000 ms; any other handle is the
// grace wait for the host, which must use 20000 ms.
DWORD WINAPI simulatedWaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    if (object == kStopEvent) {
        EXPECT_EQ(milliseconds, 3000u);
        // Once a stop is signalled, the poll answers at once without consuming a happening.
        if (!world->stopSignalled && world->happen().waitFails) {
            world->trace.push_back("poll -> failed");
            return WAIT_FAILED;
        }
        world->trace.push_back(world->stopSignalled ? "poll -> stop" : "poll -> timeout");
        return world->stopSignalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    EXPECT_EQ(milliseconds, 20000u);
    world->trace.push_back("grace wait for " + world->nameOf(object) +
                           (world->hostRunning ? " -> timeout" : " -> ended"));
    return world->hostRunning ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

DWORD WINAPI simulatedWaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                             DWORD milliseconds)
{
    // The watch must wait for any of the stop event, the host process and the session event, in
    // that order, with no time-out; the returned index tells the loop which one fired.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(objects[0], kStopEvent);
    EXPECT_EQ(world->nameOf(objects[1]).rfind("process", 0), 0u);
    EXPECT_EQ(objects[2], kSessionEvent);
    EXPECT_FALSE(waitAll);
    EXPECT_EQ(milliseconds, INFINITE);
    // The happening is applied first, and the answer then favours stop over host end over session
    // change, so a stop and a host end in the same happening take the stop path.
    if (world->happen().waitFails) {
        world->trace.push_back("watch -> failed");
        return WAIT_FAILED;
    }
    if (world->stopSignalled) {
        world->trace.push_back("watch -> stop");
        return WAIT_OBJECT_0;
    }
    if (!world->hostRunning) {
        world->trace.push_back("watch -> host ended");
        return WAIT_OBJECT_0 + 1;
    }
    if (world->sessionSignalled) {
        // Cleared when reported, so one console notice is seen by one watch only.
        world->sessionSignalled = false;
        world->trace.push_back("watch -> console connect");
        return WAIT_OBJECT_0 + 2;
    }
    // Fails a script that would leave the real loop blocked with nothing signalled.
    ADD_FAILURE() << "the watch would wait forever";
    return WAIT_FAILED;
}

DWORD WINAPI simulatedGetLastError()
{
    return world->lastError;
}

BOOL WINAPI simulatedSetEvent(HANDLE event)
{
    EXPECT_EQ(event, kStopEvent);
    world->stopSignalled = true;
    world->trace.push_back("set stop event");
    return TRUE;
}

DWORD WINAPI simulatedConsoleSession()
{
    world->trace.push_back("console -> " + std::to_string(world->consoleSession));
    return world->consoleSession;
}

HANDLE simulatedCreateSessionToken(DWORD session)
{
    // The counter rises before any handle of the attempt is made, so all of them carry the same
    // number, even when the token itself fails.
    ++world->launches;
    const HANDLE token = world->sessionTokenFails ? nullptr : world->make("token");
    world->trace.push_back("token(" + std::to_string(session) + ") -> " +
                           (token ? world->nameOf(token) : "null"));
    return token;
}

LPVOID simulatedCreateUserEnvironment(DWORD session)
{
    // A made handle value is used as the environment block, so it is tracked and must be released
    // through destroyEnvironmentBlock.
    const HANDLE environment = world->userLoggedOn ? world->make("environment") : nullptr;
    world->trace.push_back("environment(" + std::to_string(session) + ") -> " +
                           (environment ? world->nameOf(environment) : "null"));
    return environment;
}

HANDLE simulatedCreateHostJob()
{
    const HANDLE job = world->jobFails ? nullptr : world->make("job");
    world->trace.push_back(std::string("job -> ") + (job ? world->nameOf(job) : "null"));
    return job;
}

BOOL simulatedLaunchHost(HANDLE token, LPVOID environment, HANDLE job, PROCESS_INFORMATION* host)
{
    const std::string call = "launch(" + world->nameOf(token) + ", " + world->nameOf(environment) +
                             ", " + world->nameOf(job) + ")";
    if (world->hostFileMissing) {
        world->trace.push_back(call + " -> failed");
        return FALSE;
    }
    host->hProcess = world->make("process");
    host->hThread = world->make("thread");
    // The first host gets id 4001; orderlyStopOf uses the same 4000 + n.
    host->dwProcessId = 4000 + world->launches;
    world->hostRunning = true;
    world->hostExitCode = STILL_ACTIVE;
    world->trace.push_back(call + " -> " + world->nameOf(host->hProcess));
    return TRUE;
}

// The current code is written even when reading fails; the failure is told only by the return
// value.
BOOL WINAPI simulatedGetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    *exitCode = world->hostExitCode;
    world->trace.push_back("exit code of " + world->nameOf(process) + " -> " +
                           (world->exitCodeReadable ? std::to_string(*exitCode) : "unreadable"));
    return world->exitCodeReadable;
}

bool simulatedRequestHostStop(HANDLE token, DWORD processId)
{
    world->trace.push_back("request stop(" + world->nameOf(token) + ", " +
                           std::to_string(processId) + ") -> " +
                           (world->ctrlCDelivered ? "delivered" : "failed"));
    // A Ctrl+C that is not delivered, or that the host ignores, leaves it running, so the grace
    // wait times out and a terminate follows.
    if (world->ctrlCDelivered && world->hostHonoursCtrlC) {
        world->endHost(0);
    }
    return world->ctrlCDelivered;
}

BOOL WINAPI simulatedTerminateProcess(HANDLE process, UINT exitCode)
{
    world->trace.push_back("terminate " + world->nameOf(process) + " with " +
                           std::to_string(exitCode));
    world->endHost(exitCode);
    return TRUE;
}

BOOL WINAPI simulatedCloseHandle(HANDLE object)
{
    const std::string name = world->release(object);
    // Closing a job ends a host still in it with 0, which is how a launch ends without the orderly
    // stop after a failed watch.
    if (name.rfind("job", 0) == 0) {
        world->endHost(0);
    }
    world->trace.push_back("close " + name);
    return TRUE;
}

BOOL WINAPI simulatedDestroyEnvironmentBlock(LPVOID environment)
{
    world->trace.push_back("destroy " + world->release(environment));
    return TRUE;
}

// Designated initializers must follow the order the members are declared in.
constexpr SupervisionPlatform kSimulatedPlatform{
    .waitForSingleObject = simulatedWaitForSingleObject,
    .waitForMultipleObjects = simulatedWaitForMultipleObjects,
    .getLastError = simulatedGetLastError,
    .setEvent = simulatedSetEvent,
    .activeConsoleSession = simulatedConsoleSession,
    .createSessionToken = simulatedCreateSessionToken,
    .createUserEnvironment = simulatedCreateUserEnvironment,
    .createHostJob = simulatedCreateHostJob,
    .launchHost = simulatedLaunchHost,
    .getExitCodeProcess = simulatedGetExitCodeProcess,
    .requestHostStop = simulatedRequestHostStop,
    .terminateProcess = simulatedTerminateProcess,
    .closeHandle = simulatedCloseHandle,
    .destroyEnvironmentBlock = simulatedDestroyEnvironmentBlock,
};

using Trace = std::vector<std::string>;

Trace operator+(Trace left, const Trace& right)
{
    // The left trace is taken by value, so appending to it leaves the caller's trace unchanged.
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The calls of a launch in `session` that starts host number `n`.
Trace launchOf(int n, DWORD session = 1)
{
    const std::string s = std::to_string(session);
    const std::string i = std::to_string(n);
    // The environment is destroyed right after the launch, while the token, job, process and
    // thread stay open until cleanUpOf.
    return {"console -> " + s,
            "token(" + s + ") -> token" + i,
            "environment(" + s + ") -> environment" + i,
            "job -> job" + i,
            "launch(token" + i + ", environment" + i + ", job" + i + ") -> process" + i,
            "destroy environment" + i};
}

Trace cleanUpOf(int n)
{
    const std::string i = std::to_string(n);
    // The job is closed last; in World that ends a host only if it still runs.
    return {"close thread" + i, "close process" + i, "close token" + i, "close job" + i};
}

Trace orderlyStopOf(int n)
{
    const std::string i = std::to_string(n);
    return {"request stop(token" + i + ", " + std::to_string(4000 + n) + ") -> delivered",
            "grace wait for process" + i + " -> ended"};
}

class SupervisionTest : public testing::Test
{
protected:
    void SetUp() override { world = &world_; }

    void TearDown() override
    {
        // The message is built only when the check fails, so begin() is read only while some
        // handle is still open.
        EXPECT_TRUE(world_.open.empty()) << "left open: " << world_.open.begin()->second;
        EXPECT_TRUE(world_.happenings.empty()) << "the loop ended before the script";
        world = nullptr;
    }

    Trace run(std::initializer_list<Happening> happenings)
    {
        world_.happenings = happenings;
        result_ = superviseHost(kSimulatedPlatform, kStopEvent, kSessionEvent);
        return world_.trace;
    }

    World world_;
    DWORD result_ = 0xDEAD;
};

TEST_F(SupervisionTest, StopWhilePollingEndsWithoutALaunch)
{
    // The loop polls before its first launch, so a stop during that poll launches nothing and ends
    // with NO_ERROR.
    const Trace trace = run({stopRequested()});
    const Trace expected = Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(result_, static_cast<DWORD>(NO_ERROR));
}

// The stop event lives for the whole run, so a failing poll is not expected;
// ending is better than launching again without the pause. The wait's error
// ends the service as a failure, so that its recovery actions can run.
TEST_F(SupervisionTest, FailedPollEndsWithoutALaunchAndReportsTheWaitsError)
{
    const Trace trace = run({nothingHappens(), hostExits(0), waitFails(ERROR_ACCESS_DENIED)});
    // The first host ends with 0 and is cleaned up; the third happening makes the next poll fail,
    // and the loop returns that wait's error without another launch.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) +
                           Trace{"watch -> host ended", "exit code of process1 -> 0"} +
                           cleanUpOf(1) + Trace{"poll -> failed"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(result_, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SupervisionTest, FailedPollWithoutAnErrorCodeStillReportsAFailure)
{
    run({waitFails(NO_ERROR)});
    // A failed poll whose last error reads NO_ERROR is turned into ERROR_GEN_FAILURE, so the
    // result never reads as success.
    EXPECT_EQ(result_, static_cast<DWORD>(ERROR_GEN_FAILURE));
}

struct PreparationCase
{
    const char* name;
    void (*breakWorld)(World&);
    Trace calls;
};

class PreparationFailureTest : public SupervisionTest,
                               public testing::WithParamInterface<PreparationCase>
{
};

// A failed step releases what the launch made, in order, and waits for the
// next poll.
TEST_P(PreparationFailureTest, ReleasesWhatTheLaunchMadeAndPollsAgain)
{
    // The one nothingHappens lets the first poll time out; the failed attempt follows, and the
    // second poll finds the script empty and stops.
    GetParam().breakWorld(world_);
    const Trace trace = run({nothingHappens()});
    const Trace expected = Trace{"poll -> timeout"} + GetParam().calls + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

// Each row releases in reverse order of making: the environment is destroyed before the token is
// closed, and after a failed launch the job is closed last.
INSTANTIATE_TEST_SUITE_P(
    EachStep, PreparationFailureTest,
    testing::Values(
        PreparationCase{"NoConsoleSession",
                        [](World& w) { w.consoleSession = kNoConsoleSession; },
                        {"console -> 4294967295"}},
        PreparationCase{"SessionTokenRefused",
                        [](World& w) { w.sessionTokenFails = true; },
                        {"console -> 1", "token(1) -> null"}},
        PreparationCase{
            "NobodyLoggedOn",
            [](World& w) { w.userLoggedOn = false; },
            {"console -> 1", "token(1) -> token1", "environment(1) -> null", "close token1"}},
        PreparationCase{"JobRefused",
                        [](World& w) { w.jobFails = true; },
                        {"console -> 1", "token(1) -> token1", "environment(1) -> environment1",
                         "job -> null", "destroy environment1", "close token1"}},
        PreparationCase{"HostFileMissing",
                        [](World& w) { w.hostFileMissing = true; },
                        {"console -> 1", "token(1) -> token1", "environment(1) -> environment1",
                         "job -> job1", "launch(token1, environment1, job1) -> failed",
                         "destroy environment1", "close token1", "close job1"}}),
    CaseName());

TEST_F(SupervisionTest, MissingHostFileIsTriedAgainAtEveryPoll)
{
    world_.hostFileMissing = true;
    const Trace trace = run({nothingHappens(), nothingHappens(), nothingHappens()});
    // Each attempt makes fresh handles numbered by the counter, so one line per number proves
    // exactly three attempts, one after each poll.
    for (const char* attempt : {"launch(token1, environment1, job1) -> failed",
                                "launch(token2, environment2, job2) -> failed",
                                "launch(token3, environment3, job3) -> failed"}) {
        EXPECT_EQ(std::count(trace.begin(), trace.end(), attempt), 1) << attempt;
    }
    EXPECT_EQ(trace.back(), "poll -> stop");
}

TEST_F(SupervisionTest, HostThatExitsIsStartedAgainAfterThePoll)
{
    const Trace trace = run({nothingHappens(), hostExits(0), nothingHappens(), stopRequested()});
    // An exit code of 0 does not end the service; after the next poll times out, host 2 is
    // launched and then stopped in an orderly way.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) +
                           Trace{"watch -> host ended", "exit code of process1 -> 0"} +
                           cleanUpOf(1) + Trace{"poll -> timeout"} + launchOf(2) +
                           Trace{"watch -> stop"} + orderlyStopOf(2) + cleanUpOf(2) +
                           Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(result_, static_cast<DWORD>(NO_ERROR));
}

struct ExitCase
{
    const char* name;
    DWORD exitCode;
    bool readable;
    bool serviceStops;
};

class HostExitTest : public SupervisionTest, public testing::WithParamInterface<ExitCase>
{
};

TEST_P(HostExitTest, OnlyAReadStopCodeEndsTheService)
{
    world_.exitCodeReadable = GetParam().readable;
    const Trace trace = run({nothingHappens(), hostExits(GetParam().exitCode)});
    const Trace exitRead{"watch -> host ended",
                         "exit code of process1 -> " + (GetParam().readable
                                                            ? std::to_string(GetParam().exitCode)
                                                            : std::string("unreadable"))};
    // Only a readable 1115 sets the stop event, and it is set before clean-up; the poll that
    // follows sees it without consuming a happening.
    const Trace stopSet = GetParam().serviceStops ? Trace{"set stop event"} : Trace{};
    // Without the stop code the script's end requests the stop during the poll.
    EXPECT_EQ(trace, Trace{"poll -> timeout"} + launchOf(1) + exitRead + stopSet + cleanUpOf(1) +
                         Trace{"poll -> stop"});
}

INSTANTIATE_TEST_SUITE_P(Codes, HostExitTest,
                         testing::Values(ExitCase{"Zero", 0, true, false},
                                         ExitCase{"Failure", 1, true, false},
                                         ExitCase{"ForcedEnd", 1067, true, false},
                                         ExitCase{"StopCode", 1115, true, true},
                                         ExitCase{"StopCodeUnreadable", 1115, false, false}),
                         CaseName());

struct StopCase
{
    const char* name;
    bool ctrlCDelivered;
    bool hostHonoursCtrlC;
    Trace stopCalls;
};

class HostStopTest : public SupervisionTest, public testing::WithParamInterface<StopCase>
{
};

TEST_P(HostStopTest, OrderlyStopFallsBackToAForcedEnd)
{
    world_.ctrlCDelivered = GetParam().ctrlCDelivered;
    world_.hostHonoursCtrlC = GetParam().hostHonoursCtrlC;
    const Trace trace = run({nothingHappens(), stopRequested()});
    // The stop comes at the first watch, so the stop calls fall between that watch and host 1's
    // clean-up.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) + Trace{"watch -> stop"} +
                           GetParam().stopCalls + cleanUpOf(1) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

// The forced end always uses exit code 1067; an undelivered Ctrl+C skips the grace wait and
// terminates at once.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, HostStopTest,
    testing::Values(
        StopCase{"HostEndsOnCtrlC",
                 true,
                 true,
                 {"request stop(token1, 4001) -> delivered", "grace wait for process1 -> ended"}},
        StopCase{"HostIgnoresCtrlC",
                 true,
                 false,
                 {"request stop(token1, 4001) -> delivered", "grace wait for process1 -> timeout",
                  "terminate process1 with 1067"}},
        StopCase{"TerminateModeFails",
                 false,
                 true,
                 {"request stop(token1, 4001) -> failed", "terminate process1 with 1067"}}),
    CaseName());

TEST_F(SupervisionTest, StopAndHostEndTogetherTakeTheStopPathWithoutReadingTheExitCode)
{
    Happening both = hostExits(1115);
    // Both flags in one happening: the watch reports the stop, so the exit code is never read.
    both.stop = true;
    const Trace trace = run({nothingHappens(), both});
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) + Trace{"watch -> stop"} +
                           orderlyStopOf(1) + cleanUpOf(1) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

TEST_F(SupervisionTest, ConsoleNoticeForTheSameSessionKeepsTheHost)
{
    const Trace trace = run({nothingHappens(), consoleConnects(1), stopRequested()});
    // A notice for the session the host already runs in makes the loop ask for the console's
    // session again and, finding 1, watch on.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) +
                           Trace{"watch -> console connect", "console -> 1", "watch -> stop"} +
                           orderlyStopOf(1) + cleanUpOf(1) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

TEST_F(SupervisionTest, ConsoleTakenByAnotherSessionMovesTheHostThere)
{
    const Trace trace =
        run({nothingHappens(), consoleConnects(2), nothingHappens(), stopRequested()});
    // Another session at the console stops host 1 in an orderly way; after the next poll, host 2
    // is launched in session 2.
    const Trace expected =
        Trace{"poll -> timeout"} + launchOf(1) + Trace{"watch -> console connect", "console -> 2"} +
        orderlyStopOf(1) + cleanUpOf(1) + Trace{"poll -> timeout"} + launchOf(2, 2) +
        Trace{"watch -> stop"} + orderlyStopOf(2) + cleanUpOf(2) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

TEST_F(SupervisionTest, ConsoleLeftWithoutASessionStopsTheHost)
{
    const Trace trace = run({nothingHappens(), consoleConnects(kNoConsoleSession)});
    // With no session at the console the host is stopped; the following poll finds the script
    // empty, so no launch is tried.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) +
                           Trace{"watch -> console connect", "console -> 4294967295"} +
                           orderlyStopOf(1) + cleanUpOf(1) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

// The automatic-reset event keeps the notice until the next launch's watch,
// which finds its own session at the console and watches on.
TEST_F(SupervisionTest, NoticeWhileNoHostRunsIsConsumedByTheNextWatch)
{
    const Trace trace = run({consoleConnects(1), nothingHappens(), hostExits(0)});
    // The notice arrives during the first poll, before any host exists; the first watch reports
    // it, finds session 1 and watches on until the host ends.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) +
                           Trace{"watch -> console connect", "console -> 1", "watch -> host ended",
                                 "exit code of process1 -> 0"} +
                           cleanUpOf(1) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
}

// A failing wait would fail again at once: the launch ends without the
// orderly stop (closing the job ends the host), also after a same-session
// notice, and the next launch follows the poll.
TEST_F(SupervisionTest, FailedWatchCleansUpAndPollsAgain)
{
    const Trace trace =
        run({nothingHappens(), waitFails(), nothingHappens(), consoleConnects(1), waitFails()});
    // Each failed watch goes straight to clean-up, with no stop request or grace wait, and the
    // next poll starts a new launch; the second host first sees a same-session notice.
    const Trace expected = Trace{"poll -> timeout"} + launchOf(1) + Trace{"watch -> failed"} +
                           cleanUpOf(1) + Trace{"poll -> timeout"} + launchOf(2) +
                           Trace{"watch -> console connect", "console -> 1", "watch -> failed"} +
                           cleanUpOf(2) + Trace{"poll -> stop"};
    EXPECT_EQ(trace, expected);
    // A failed watch is survived: the stop that follows is orderly.
    EXPECT_EQ(result_, static_cast<DWORD>(NO_ERROR));
}

} // namespace

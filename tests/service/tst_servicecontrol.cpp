/*
 * Tests the service's control handling in two parts: decideControl, which maps a control and its
 * event type to whether stop pending is reported, which event is set and what the handler returns;
 * and the status writers with reportStatus, which writes a record and hands it to an injected send
 * function. recordReport collects every record sent into sentReports, so the tests can check both
 * the fields and the order of the reports. The last test races a stop-pending report against the
 * final stopped report from two threads over 500 rounds.
 */
#include "controldecision.h"
#include "servicestatus.h"

#include "casename.h"

#include <gtest/gtest.h>
#include <wtsapi32.h>

#include <thread>
#include <vector>

namespace {

struct ControlCase
{
    const char* name;
    DWORD control;
    DWORD eventType;
    ControlDecision expected;
};

class ControlDecisionTest : public testing::TestWithParam<ControlCase>
{
};

TEST_P(ControlDecisionTest, DecidesReportEventAndResult)
{
    const ControlCase& row = GetParam();
    const ControlDecision decision = decideControl(row.control, row.eventType);
    EXPECT_EQ(decision.reportsStopPending, row.expected.reportsStopPending);
    EXPECT_EQ(decision.eventToSet, row.expected.eventToSet);
    EXPECT_EQ(decision.result, row.expected.result);
}

// Field order is reportsStopPending, eventToSet, result, as the test compares them.
constexpr ControlDecision kStop{true, ControlEvent::Stop, NO_ERROR};
constexpr ControlDecision kConsoleChange{false, ControlEvent::SessionChange, NO_ERROR};
constexpr ControlDecision kNothing{false, ControlEvent::None, NO_ERROR};
constexpr ControlDecision kNotImplemented{false, ControlEvent::None, ERROR_CALL_NOT_IMPLEMENTED};

// Only stop and preshutdown report stop pending; a session change sets its event only for
// WTS_CONSOLE_CONNECT; other session events and interrogate are accepted with nothing to do; every
// other control, SHUTDOWN included, returns ERROR_CALL_NOT_IMPLEMENTED. The UserDefined row shows
// that the event type counts only for session changes.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, ControlDecisionTest,
    testing::Values(
        ControlCase{"Stop", SERVICE_CONTROL_STOP, 0, kStop},
        ControlCase{"StopIgnoresEventType", SERVICE_CONTROL_STOP, WTS_CONSOLE_CONNECT, kStop},
        ControlCase{"Preshutdown", SERVICE_CONTROL_PRESHUTDOWN, 0, kStop},
        ControlCase{"ConsoleConnect", SERVICE_CONTROL_SESSIONCHANGE, WTS_CONSOLE_CONNECT,
                    kConsoleChange},
        ControlCase{"ConsoleDisconnect", SERVICE_CONTROL_SESSIONCHANGE, WTS_CONSOLE_DISCONNECT,
                    kNothing},
        ControlCase{"RemoteConnect", SERVICE_CONTROL_SESSIONCHANGE, WTS_REMOTE_CONNECT, kNothing},
        ControlCase{"Logon", SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOGON, kNothing},
        ControlCase{"Logoff", SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOGOFF, kNothing},
        ControlCase{"Lock", SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_LOCK, kNothing},
        ControlCase{"Unlock", SERVICE_CONTROL_SESSIONCHANGE, WTS_SESSION_UNLOCK, kNothing},
        ControlCase{"Interrogate", SERVICE_CONTROL_INTERROGATE, 0, kNothing},
        ControlCase{"Zero", 0, 0, kNotImplemented},
        ControlCase{"Pause", SERVICE_CONTROL_PAUSE, 0, kNotImplemented},
        ControlCase{"Continue", SERVICE_CONTROL_CONTINUE, 0, kNotImplemented},
        ControlCase{"Shutdown", SERVICE_CONTROL_SHUTDOWN, 0, kNotImplemented},
        ControlCase{"ParamChange", SERVICE_CONTROL_PARAMCHANGE, 0, kNotImplemented},
        ControlCase{"DeviceEvent", SERVICE_CONTROL_DEVICEEVENT, 0, kNotImplemented},
        ControlCase{"PowerEvent", SERVICE_CONTROL_POWEREVENT, 0, kNotImplemented},
        ControlCase{"Sixteen", 16, 0, kNotImplemented},
        ControlCase{"UserDefined", 200, WTS_CONSOLE_CONNECT, kNotImplemented}),
    CaseName());

void expectRecord(const SERVICE_STATUS& status, DWORD state, DWORD controls, DWORD exitCode,
                  DWORD waitHint)
{
    // The service-specific exit code and the checkpoint are expected to be 0 in every record.
    EXPECT_EQ(status.dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(status.dwCurrentState, state);
    EXPECT_EQ(status.dwControlsAccepted, controls);
    EXPECT_EQ(status.dwWin32ExitCode, exitCode);
    EXPECT_EQ(status.dwServiceSpecificExitCode, 0u);
    EXPECT_EQ(status.dwCheckPoint, 0u);
    EXPECT_EQ(status.dwWaitHint, waitHint);
}

TEST(StatusRecord, StartPendingOverwritesEveryField)
{
    // Every field starts at 7, so a field the writer did not set would still read 7.
    SERVICE_STATUS status{7, 7, 7, 7, 7, 7, 7};
    writeStartPending(status);
    expectRecord(status, SERVICE_START_PENDING, 0, 0, 0);
}

TEST(StatusRecord, FailedStartKeepsTheStartPendingFieldsAndCarriesTheError)
{
    SERVICE_STATUS status{};
    writeStartPending(status);
    writeStopped(status, ERROR_ACCESS_DENIED);
    expectRecord(status, SERVICE_STOPPED, 0, ERROR_ACCESS_DENIED, 0);
}

TEST(StatusRecord, RunningAcceptsStopSessionChangeAndPreshutdownOnly)
{
    SERVICE_STATUS status{};
    writeStartPending(status);
    writeRunning(status);
    // 0x181 is SERVICE_ACCEPT_STOP (0x1), SERVICE_ACCEPT_SESSIONCHANGE (0x80) and
    // SERVICE_ACCEPT_PRESHUTDOWN (0x100) together.
    expectRecord(status, SERVICE_RUNNING, 0x181, 0, 0);
}

TEST(StatusRecord, StoppedAfterAStopControlKeepsTheStopPendingFields)
{
    SERVICE_STATUS status{};
    writeStartPending(status);
    writeRunning(status);
    writeStopPending(status);
    // Stop pending accepts no controls and hints 30000 ms; writeStopped then changes only the
    // state and exit code, so both survive into the stopped record.
    expectRecord(status, SERVICE_STOP_PENDING, 0, 0, 30000);
    writeStopped(status, NO_ERROR);
    expectRecord(status, SERVICE_STOPPED, 0, 0, 30000);
}

TEST(StatusRecord, StoppedAfterTheHostsStopCodeKeepsTheRunningFields)
{
    SERVICE_STATUS status{};
    writeStartPending(status);
    writeRunning(status);
    writeStopped(status, NO_ERROR);
    // Stopping straight from running keeps the running record's 0x181 controls.
    expectRecord(status, SERVICE_STOPPED, 0x181, 0, 0);
}

// The reports as the service control manager would receive them.
std::vector<SERVICE_STATUS> sentReports;

// Fits writeStopped with NO_ERROR to the one-argument writer that reportStatus takes.
void writeOrderlyStop(SERVICE_STATUS& status)
{
    writeStopped(status, NO_ERROR);
}

BOOL WINAPI recordReport(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS status)
{
    // The record is copied, so later writes to status_ do not change what was recorded.
    sentReports.push_back(*status);
    return TRUE;
}

class StatusReportTest : public testing::Test
{
protected:
    // sentReports is global and would otherwise carry reports from one test into the next.
    void SetUp() override { sentReports.clear(); }

    void report(void (*writeFields)(SERVICE_STATUS&))
    {
        // The status handle is null because recordReport ignores it.
        reportStatus(status_, nullptr, writeFields, recordReport);
    }

    SERVICE_STATUS status_{};
};

TEST_F(StatusReportTest, SendsTheRecordAsWritten)
{
    report(writeStartPending);
    report(writeRunning);
    ASSERT_EQ(sentReports.size(), 2u);
    EXPECT_EQ(sentReports[0].dwCurrentState, static_cast<DWORD>(SERVICE_START_PENDING));
    EXPECT_EQ(sentReports[1].dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(sentReports[1].dwControlsAccepted, 0x181u);
}

TEST_F(StatusReportTest, StopPendingAfterTheFinalReportIsNeitherWrittenNorSent)
{
    report(writeStartPending);
    report(writeRunning);
    report(writeOrderlyStop);
    // After STOPPED has been sent, this write neither changes status_ nor sends a record, so three
    // reports remain and status_ still holds the running fields.
    report(writeStopPending);
    ASSERT_EQ(sentReports.size(), 3u);
    EXPECT_EQ(sentReports.back().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    expectRecord(status_, SERVICE_STOPPED, 0x181, 0, 0);
}

// The host's stop code and a stop control race: whichever thread wins, the
// stopped report comes last and is complete.
TEST_F(StatusReportTest, RacingStopPendingNeverFollowsStopped)
{
    // Repeating the race gives the scheduler many chances to run the two writers in either order;
    // a wrong order shows only in a round where it happens.
    for (int round = 0; round < 500; ++round) {
        sentReports.clear();
        status_ = {};
        report(writeStartPending);
        report(writeRunning);
        std::thread handler([this] { report(writeStopPending); });
        report(writeOrderlyStop);
        handler.join();
        // The stop-pending report may come before the stopped one or not at all, but never after
        // it.
        ASSERT_EQ(sentReports.back().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED))
            << "round " << round;
    }
}

} // namespace

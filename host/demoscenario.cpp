/*
 * Drives StandInHost on timers. A single-shot timer triggers connection requests, and the host's
 * connectDecided signal pauses that cycle while an allowed device watches and then leaves.
 */
#include "demoscenario.h"

#include "standinhost.h"

#include <QJsonObject>
#include <QStringList>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QStringList DeviceNames = {"Ward 3 tablet", "Dr. Aydin's phone"};
constexpr int RequestLifetimeSeconds = 30;
constexpr auto FirstRequestDelay = 3s;
// Long enough for an unanswered request to expire first.
constexpr auto RetryDelay = 40s;
constexpr auto WatchingTime = 20s;
constexpr auto PauseAfterLeaving = 10s;

} // namespace

DemoScenario::DemoScenario(StandInHost& host, QObject* parent) : QObject(parent), m_host(host)
{
    m_nextRequest.setSingleShot(true);
    connect(&m_nextRequest, &QTimer::timeout, this, &DemoScenario::askToConnect);
    connect(&m_host, &StandInHost::connectDecided, this, &DemoScenario::handleDecision);
}

void DemoScenario::start()
{
    if (m_host.isSetUp()) {
        begin();
        return;
    }
    connect(&m_host, &StandInHost::setupCompleted, this, &DemoScenario::begin,
            Qt::SingleShotConnection);
}

void DemoScenario::begin()
{
    m_nextRequest.start(FirstRequestDelay);
}

void DemoScenario::askToConnect()
{
    // Rescheduling comes before the pending check, so a skipped attempt still leads to another one
    // 40 s later.
    m_nextRequest.start(RetryDelay);
    if (m_host.pendingConnect().value("pending").toBool())
        return;
    // Names alternate: counts 0, 1 and 2 pick the first, the second and the first name again.
    m_host.requestConnect(DeviceNames.at(m_requestCount++ % DeviceNames.size()),
                          RequestLifetimeSeconds);
}

void DemoScenario::handleDecision(const QString&, bool allowed, const QString& uuid)
{
    // A refusal leaves the retry timer running, so the next device asks 40 s after the last
    // request.
    if (!allowed)
        return;
    m_nextRequest.stop();
    // uuid is captured by value because the reference parameter does not outlive this call, while
    // the lambda runs 20 s later.
    QTimer::singleShot(WatchingTime, this, [this, uuid] {
        m_host.setDeviceActive(uuid, false);
        m_nextRequest.start(PauseAfterLeaving);
    });
}

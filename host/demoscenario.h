#pragma once

#include <QObject>
#include <QTimer>

class StandInHost;

// Plays devices for a demonstration: a few seconds after the application's
// setup completed a device asks to connect; once allowed it watches for a
// while and then leaves, and another device asks again.
class DemoScenario : public QObject
{
    Q_OBJECT

public:
    explicit DemoScenario(StandInHost& host, QObject* parent = nullptr);

    // Devices wait for the setup, so that no request expires behind the setup
    // wizard; on a workstation set up in an earlier run they begin at once.
    void start();

private:
    void begin();
    void askToConnect();
    void handleDecision(const QString& deviceName, bool allowed, const QString& uuid);

    StandInHost& m_host;
    QTimer m_nextRequest;
    int m_requestCount = 0;
};

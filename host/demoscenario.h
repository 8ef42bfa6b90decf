#pragma once

#include <QObject>
#include <QTimer>

class StandInHost;

// Plays devices for a demonstration: a few seconds after the start a device
// asks to connect; once allowed it watches for a while and then leaves, and
// another device asks again.
class DemoScenario : public QObject
{
    Q_OBJECT

public:
    explicit DemoScenario(StandInHost& host, QObject* parent = nullptr);

    void start();

private:
    void askToConnect();
    void handleDecision(const QString& deviceName, bool allowed, const QString& uuid);

    StandInHost& m_host;
    QTimer m_nextRequest;
    int m_requestCount = 0;
};

#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT (Ctrl+C) into a Qt signal. The signal handler only writes a
// byte to a pipe; the work happens in the event loop that reads it.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject* parent = nullptr);
    ~InterruptWatcher() override;

    bool isWatching() const;

signals:
    void interrupted();

private:
    static void handleSignal(int signal);
    void drainPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

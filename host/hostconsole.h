#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTextStream>

class QSocketNotifier;
class StandInHost;

// Commands on standard input that play the part of devices and of the
// service, and one printed line for each notable event of the host.
class HostConsole : public QObject
{
    Q_OBJECT

public:
    explicit HostConsole(StandInHost& host, QObject* parent = nullptr);

    void print(const QString& line);

private:
    void readInput();
    void execute(const QString& line);
    void printHelp();
    void printStatus();
    void connectDevice(const QStringList& arguments);
    void setWatching(const QStringList& arguments, bool watching);
    void pairDevice(const QStringList& arguments);

    StandInHost& m_host;
    QTextStream m_output;
    QSocketNotifier* m_input;
    QByteArray m_pendingInput;
};

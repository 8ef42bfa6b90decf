#include "hostconsole.h"

#include "standinhost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int DefaultRequestLifetime = 60;

QString joined(const QStringList& arguments)
{
    // Rejoins the words after the command with single spaces, so "connect  my   tablet" names "my
    // tablet".
    return arguments.join(' ');
}

} // namespace

HostConsole::HostConsole(StandInHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_output(stdout),
      m_input(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(m_input, &QSocketNotifier::activated, this, &HostConsole::readInput);
    connect(&m_host, &StandInHost::eventOccurred, this, &HostConsole::print);
}

void HostConsole::print(const QString& line)
{
    // Qt::endl ends the line and flushes, so each line appears at once even when output goes to a
    // pipe.
    m_output << line << Qt::endl;
}

void HostConsole::readInput()
{
    char buffer[4096];
    // One read takes what is available, up to 4096 bytes, and may end in the middle of a line.
    const ssize_t size = read(STDIN_FILENO, buffer, sizeof buffer);
    if (size <= 0) {
        // Standard input was closed: keep serving without commands.
        m_input->setEnabled(false);
        return;
    }
    // Example: reading "sta" and then "tus\nhelp\n" runs nothing at first, then status and help.
    // Bytes after the last newline wait for the next read.
    m_pendingInput.append(buffer, size);
    qsizetype end;
    while ((end = m_pendingInput.indexOf('\n')) >= 0) {
        // trimmed also strips a carriage return, so lines ending in CRLF work, and blank lines are
        // dropped.
        const QString line = QString::fromUtf8(m_pendingInput.left(end)).trimmed();
        m_pendingInput.remove(0, end + 1);
        if (!line.isEmpty())
            execute(line);
    }
}

void HostConsole::execute(const QString& line)
{
    // line is non-empty and trimmed, so splitting gives at least one word and takeFirst always has
    // one to take.
    QStringList arguments = line.split(' ', Qt::SkipEmptyParts);
    const QString command = arguments.takeFirst();
    if (command == "help")
        printHelp();
    else if (command == "status")
        printStatus();
    else if (command == "config")
        print(QJsonDocument(m_host.config()).toJson(QJsonDocument::Compact));
    else if (command == "connect")
        connectDevice(arguments);
    else if (command == "watch" || command == "leave")
        setWatching(arguments, command == "watch");
    else if (command == "pair")
        pairDevice(arguments);
    else if (command == "stop-sharing")
        m_host.stopSharing();
    else if (command == "start-sharing")
        m_host.setApplicationRunning(true);
    else if (command == "stop-service")
        m_host.requestServiceStop();
    else
        print(tr("Unknown command \"%1\"; type help for the list.").arg(command));
}

void HostConsole::printHelp()
{
    print(tr("Commands:\n"
             "  connect <name>    a device asks to connect (approve it in the application)\n"
             "  pair <name>       a device is paired without asking\n"
             "  watch <device>    a paired device starts watching (name or uuid)\n"
             "  leave <device>    a device stops watching\n"
             "  stop-sharing      sharing stops\n"
             "  start-sharing     sharing starts\n"
             "  status            show sharing, devices and the waiting request\n"
             "  config            show the configuration as JSON\n"
             "  stop-service      end with exit code 1115: the whole service must stop\n"
             "  help              this list\n"
             "Ctrl+C ends the host with exit code 0."));
}

void HostConsole::printStatus()
{
    print(tr("Sharing %1, %2 active session(s), credentials %3, TLS handshakes: %4")
              .arg(m_host.applicationRunning() ? tr("running") : tr("not running"))
              .arg(m_host.activeSessions())
              .arg(m_host.hasCredentials() ? tr("registered") : tr("not registered"))
              .arg(m_host.tlsHandshakes()));
    for (const QJsonValue& value : m_host.devices()) {
        const QJsonObject device = value.toObject();
        // Each device line is two spaces, the uuid, two spaces and the name, followed by ",
        // watching" and ", this session only" only when those flags are true.
        print(tr("  %1  %2%3%4")
                  .arg(device.value("uuid").toString(), device.value("name").toString(),
                       device.value("active").toBool() ? tr(", watching") : QString(),
                       device.value("session_only").toBool() ? tr(", this session only")
                                                             : QString()));
    }
    const QJsonObject pending = m_host.pendingConnect();
    // Nothing is printed when no request is waiting.
    if (pending.value("pending").toBool())
        print(tr("Waiting: \"%1\" with code %2, %3 s left")
                  .arg(pending.value("name").toString(), pending.value("code").toString())
                  .arg(pending.value("expiresIn").toInt()));
}

void HostConsole::connectDevice(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        print(tr("Usage: connect <name>"));
        return;
    }
    // Console requests wait 60 s, twice the demo scenario's 30 s.
    m_host.requestConnect(joined(arguments), DefaultRequestLifetime);
}

void HostConsole::setWatching(const QStringList& arguments, bool watching)
{
    // An empty uuid from findDevice means no match, and a false result from setDeviceActive gets
    // the same message.
    const QString uuid = m_host.findDevice(joined(arguments));
    if (uuid.isEmpty() || !m_host.setDeviceActive(uuid, watching))
        print(tr("No device \"%1\"").arg(joined(arguments)));
}

void HostConsole::pairDevice(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        print(tr("Usage: pair <name>"));
        return;
    }
    // Pairs the device directly, with no connection request and no decision in the application.
    m_host.pairDevice(joined(arguments));
}

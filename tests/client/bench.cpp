// Polls the stand-in host 200 times the way the main window does (status,
// devices, configuration, pending request) and prints what the client costs.
// The host runs on a thread of its own so that its CPU time can be taken out.
#include "apiclient.h"
#include "credentialstore.h"
#include "standinhost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace {

// Each poll sends four requests and waits for four replies, so a run makes 800 requests.
constexpr int pollCount = 200;
constexpr int requestsPerPoll = 4;
const QString benchUser = QStringLiteral("bench");
const QString benchPassword = QStringLiteral("bench-password");

// User plus system CPU of the whole process, summed over all its threads, in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& time) {
        return time.tv_sec * 1e3 + time.tv_usec / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU time of the one thread whose clock is given; used for the host thread.
double threadCpuMs(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is reported in kilobytes.
    return usage.ru_maxrss;
}

template <typename Function> void runInThreadOf(QObject* object, Function function)
{
    // Runs the function in the object's thread and blocks until it returns, so anything it writes
    // is ready afterwards. It must not be called from that same thread, where a blocking queued
    // call deadlocks.
    QMetaObject::invokeMethod(object, function, Qt::BlockingQueuedConnection);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir configDir;
    const QString target =
        QStringLiteral("KorvantaTessaline/bench-%1").arg(QCoreApplication::applicationPid());
    // Both variables are set before the host and the client are created.
    qputenv("TESSALINE_CONFIG_DIR", configDir.path().toUtf8());
    qputenv("TESSALINE_CREDENTIAL_TARGET", target.toUtf8());
    if (!CredentialStore::write(target.toStdWString(),
                                {benchUser.toStdWString(), benchPassword.toStdString()})) {
        out << "cannot store the credentials (no Secret Service?)\n";
        return 1;
    }

    QThread hostThread;
    hostThread.start();
    auto* host = new StandInHost;
    // Moved before start is called, so start runs in hostThread and the host's work falls on that
    // thread's CPU clock.
    host->moveToThread(&hostThread);
    bool started = false;
    clockid_t hostClock{};
    runInThreadOf(host, [&] {
        started = host->start(configDir.path());
        host->registerCredentials(benchUser, benchPassword);
        // pthread_self names the calling thread, so the clock is taken from inside the host
        // thread.
        pthread_getcpuclockid(pthread_self(), &hostClock);
    });
    // started is read only after the blocking call has returned.
    if (!started) {
        out << "the stand-in host cannot listen on port " << StandInHost::Port << "\n";
        return 1;
    }

    ApiClient client;
    int replies = 0;
    int errors = 0;
    // Every reply signal counts one, and an error counts as a reply too, so a failed request
    // cannot leave the poll loop waiting forever.
    const auto countReply = [&replies] {
        ++replies;
    };
    QObject::connect(&client, &ApiClient::statusReceived, countReply);
    QObject::connect(&client, &ApiClient::clientsReceived, countReply);
    QObject::connect(&client, &ApiClient::configReceived, countReply);
    QObject::connect(&client, &ApiClient::pendingConnectReceived, countReply);
    QObject::connect(&client, &ApiClient::errorOccurred, [&](const QString& message) {
        ++errors;
        ++replies;
        out << "error: " << message << "\n";
    });

    QElapsedTimer wall;
    wall.start();
    const double processCpuBefore = processCpuMs();
    const double hostCpuBefore = threadCpuMs(hostClock);
    for (int poll = 0; poll < pollCount; ++poll) {
        replies = 0;
        client.requestStatus();
        client.requestClients();
        client.requestConfig();
        client.requestPendingConnect();
        // Waits for all four replies before the next poll, so polls never overlap.
        // WaitForMoreEvents sleeps rather than spinning, which keeps idle waiting out of the CPU
        // figures.
        while (replies < requestsPerPoll)
            application.processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double wallMs = wall.nsecsElapsed() / 1e6;
    const double hostCpuMs = threadCpuMs(hostClock) - hostCpuBefore;
    // Process CPU includes the host thread, so the host's share is subtracted to leave the
    // client's cost.
    const double clientCpuMs = processCpuMs() - processCpuBefore - hostCpuMs;

    int handshakes = 0;
    // The handshake count is read and the host deleted inside its own thread, before that thread
    // is stopped.
    runInThreadOf(host, [&] {
        handshakes = host->tlsHandshakes();
        delete host;
    });
    hostThread.quit();
    hostThread.wait();

    out << "polls:                    " << pollCount << " (" << requestsPerPoll
        << " GET requests each)\n";
    out << "errors:                   " << errors << "\n";
    out << "TLS handshakes:           " << handshakes << "\n";
    out << "client CPU ms per poll:   " << QString::number(clientCpuMs / pollCount, 'f', 3) << "\n";
    out << "host CPU ms per poll:     " << QString::number(hostCpuMs / pollCount, 'f', 3) << "\n";
    out << "wall ms per poll:         " << QString::number(wallMs / pollCount, 'f', 3) << "\n";
    out << "peak RSS (process) KiB:   " << peakRssKb() << "\n";
    // The exit code is non-zero when any request failed.
    return errors == 0 ? 0 : 1;
}

/*
 * Runs the host executable as a child process and checks it from outside: its exit on Ctrl+C or
 * stop-service, how it picks its config folder from TESSALINE_CONFIG_DIR or LOCALAPPDATA, that its
 * certificate and registered pair persist between runs, and that console commands and demo mode
 * print the expected device events. Each test starts the process through startHost, which waits
 * for Serving on standard output, then drives it through standard input, SIGINT or HTTPS requests
 * made with ApiTestClient.
 */
#include "apitestclient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr auto Executable = KORVANTA_TESSALINE_CORE;
// The platform keeps only the low eight bits of an exit code.
constexpr int ServiceStopExitCode = 1115 & 0xff;

// Reads standard output into the given text until it holds the expected part.
bool waitForOutput(QProcess& process, QByteArray& output, const QByteArray& expected)
{
    // One fifteen-second deadline covers the whole wait, however many chunks arrive; output
    // already buffered is taken first.
    QDeadlineTimer deadline(15000);
    output += process.readAllStandardOutput();
    // Each pass waits only for the time left; waitForReadyRead returns false on timeout or when
    // the process ends, which stops the loop.
    while (!output.contains(expected) && !deadline.hasExpired() &&
           process.waitForReadyRead(int(deadline.remainingTime())))
        output += process.readAllStandardOutput();
    return output.contains(expected);
}

QSslCertificate firstCertificateIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSslCertificate();
    // Gives a null certificate when the file holds none; value(0) avoids indexing an empty list.
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem).value(0);
}

} // namespace

class TestKorvantaTessalineCore : public QObject
{
    Q_OBJECT

private slots:
    void endsWithExitCode_data();
    void endsWithExitCode();
    void refusesToRunWithoutAConfigFolder();
    void findsItsConfigFolder_data();
    void findsItsConfigFolder();
    void keepsItsCertificateAcrossRuns();
    void keepsTheRegisteredPairAcrossRuns();
    void consoleCommandsPlayDevices();
    void demoDeviceAsksAndWatchesOnceAllowed();

private:
    // Starts the host and waits until it serves; what it printed so far goes to output.
    bool startHost(QProcess& process, const QProcessEnvironment& environment,
                   const QStringList& arguments = {}, QByteArray* output = nullptr);
    QProcessEnvironment environmentFor(const QString& configDir) const;
};

QProcessEnvironment TestKorvantaTessalineCore::environmentFor(const QString& configDir) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed so only TESSALINE_CONFIG_DIR decides the folder, whatever the machine running the
    // tests has set.
    environment.remove("LOCALAPPDATA");
    environment.insert("TESSALINE_CONFIG_DIR", configDir);
    return environment;
}

bool TestKorvantaTessalineCore::startHost(QProcess& process, const QProcessEnvironment& environment,
                                          const QStringList& arguments, QByteArray* output)
{
    process.setProcessEnvironment(environment);
    process.start(Executable, arguments);
    QByteArray printed;
    // Serving on standard output marks that the host accepts connections; a run that never prints
    // it counts as a failed start.
    const bool serving = process.waitForStarted(5000) && waitForOutput(process, printed, "Serving");
    // What was printed is handed back even on failure, for use in failure messages.
    if (output)
        *output = printed;
    return serving;
}

void TestKorvantaTessalineCore::endsWithExitCode_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("exitCode");

    // An empty command stands for Ctrl+C.
    QTest::newRow("Ctrl+C") << QByteArray() << 0;
    QTest::newRow("the whole service must stop")
        << QByteArray("stop-service\n") << ServiceStopExitCode;
}

void TestKorvantaTessalineCore::endsWithExitCode()
{
    QFETCH(QByteArray, command);
    QFETCH(int, exitCode);
    QTemporaryDir configDir;
    QProcess process;
    QVERIFY(startHost(process, environmentFor(configDir.path())));

    // Ctrl+C arrives as SIGINT; the host must then exit normally with code 0.
    if (command.isEmpty())
        QCOMPARE(kill(pid_t(process.processId()), SIGINT), 0);
    else
        process.write(command);

    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
}

void TestKorvantaTessalineCore::refusesToRunWithoutAConfigFolder()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LOCALAPPDATA");
    // An empty value with LOCALAPPDATA removed leaves no folder to use, so the host must exit
    // non-zero and name both variables on standard error.
    environment.insert("TESSALINE_CONFIG_DIR", "");
    QProcess process;
    process.setProcessEnvironment(environment);

    process.start(Executable, {});

    QVERIFY(process.waitForFinished(10000));
    QVERIFY(process.exitCode() != 0);
    const QByteArray error = process.readAllStandardError();
    QVERIFY2(error.contains("TESSALINE_CONFIG_DIR") && error.contains("LOCALAPPDATA"), error);
}

void TestKorvantaTessalineCore::findsItsConfigFolder_data()
{
    QTest::addColumn<QString>("configDir");
    QTest::addColumn<QString>("localAppData");
    QTest::addColumn<QString>("expectedFolder");

    // Folders are relative to a temporary root; the expected folder is where
    // credentials/cacert.pem must appear.
    QTest::newRow("TESSALINE_CONFIG_DIR wins") << "config"
                                               << "appdata"
                                               << "config";
    // An empty TESSALINE_CONFIG_DIR falls back to LOCALAPPDATA plus the subfolders given in the
    // expected column.
    QTest::newRow("LOCALAPPDATA when the other is empty") << ""
                                                          << "appdata"
                                                          << "appdata/Korvanta/Tessaline";
    // config/../other/./ must resolve to other, so the host has to clean the path before using it.
    QTest::newRow("cleaned path") << "config/../other/./"
                                  << ""
                                  << "other";
}

void TestKorvantaTessalineCore::findsItsConfigFolder()
{
    QFETCH(QString, configDir);
    QFETCH(QString, localAppData);
    QFETCH(QString, expectedFolder);
    QTemporaryDir root;
    const auto underRoot = [&](const QString& path) {
        // Empty values pass through unchanged to keep the empty-variable case; others become paths
        // under the root.
        return path.isEmpty() ? path : root.filePath(path);
    };
    QProcessEnvironment environment = environmentFor(underRoot(configDir));
    environment.insert("LOCALAPPDATA", underRoot(localAppData));
    QProcess process;

    QVERIFY(startHost(process, environment));
    // stop-service makes the host exit, after which the certificate file is read.
    process.write("stop-service\n");
    QVERIFY(process.waitForFinished(10000));

    QVERIFY(
        !firstCertificateIn(root.filePath(expectedFolder + "/credentials/cacert.pem")).isNull());
}

void TestKorvantaTessalineCore::keepsItsCertificateAcrossRuns()
{
    QTemporaryDir configDir;
    const QString certificatePath = configDir.filePath("credentials/cacert.pem");
    QSslCertificate firstRun;

    // Two runs on one folder: the first records the certificate, the second must find and serve
    // the same one.
    for (int run = 0; run < 2; ++run) {
        QProcess process;
        QVERIFY(startHost(process, environmentFor(configDir.path())));
        const QSslCertificate kept = firstCertificateIn(certificatePath);
        QVERIFY(!kept.isNull());
        if (run == 0)
            firstRun = kept;
        QCOMPARE(kept, firstRun);

        QSslSocket socket;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Trusting only the file's certificate proves the running host serves exactly that
        // certificate.
        tls.setCaCertificates({kept});
        socket.setSslConfiguration(tls);
        socket.connectToHostEncrypted("127.0.0.1", 47990);
        QVERIFY2(socket.waitForEncrypted(10000), qPrintable(socket.errorString()));
        QCOMPARE(socket.peerCertificate(), kept);

        // The host ends before the next run, so the port is free again.
        QCOMPARE(kill(pid_t(process.processId()), SIGINT), 0);
        QVERIFY(process.waitForFinished(10000));
    }
}

// As ./dev run does it: the application registers once, and a later demo
// takes the workstation as set up. A damaged pair is named on the console.
void TestKorvantaTessalineCore::keepsTheRegisteredPairAcrossRuns()
{
    QTemporaryDir configDir;
    const QProcessEnvironment environment = environmentFor(configDir.path());
    const QJsonObject registration{{"currentUsername", ""},
                                   {"currentPassword", ""},
                                   {"newUsername", "demo"},
                                   {"newPassword", "pass"},
                                   {"confirmNewPassword", "pass"}};
    QProcess first;
    QVERIFY(startHost(first, environment));
    ApiTestClient client(firstCertificateIn(configDir.filePath("credentials/cacert.pem")));
    client.setCredentials("demo", "pass");
    // The first run registers demo with pass; the client already sends that pair, since
    // registration is authenticated with the pair it registers.
    QCOMPARE(client.post("/api/password", registration).status, 200);
    QCOMPARE(kill(pid_t(first.processId()), SIGINT), 0);
    QVERIFY(first.waitForFinished(10000));

    QProcess second;
    QByteArray output;
    // In demo mode the second run must accept the kept pair and, with the workstation counted as
    // set up, ask to connect without a new setup.
    QVERIFY(startHost(second, environment, {"--demo"}, &output));
    QCOMPARE(client.get("/api/status").status, 200);
    QVERIFY2(waitForOutput(second, output, "asks to connect"), output);
    QVERIFY2(output.contains("API credentials of \"demo\" kept"), output);
    // No registered message: the pair came from the file, not from a new registration.
    QVERIFY2(!output.contains("registered"), output);
    QCOMPARE(kill(pid_t(second.processId()), SIGINT), 0);
    QVERIFY(second.waitForFinished(10000));

    QFile kept(configDir.filePath("credentials/api-credentials.json"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    // Truncated JSON in the credentials file; the third run must call it damaged and reject the
    // old pair with 401.
    kept.write("{\"user\": ");
    kept.close();
    QProcess third;
    QVERIFY(startHost(third, environment, {}, &output));
    QVERIFY2(output.contains("are damaged or unreadable: no pair is registered"), output);
    QCOMPARE(client.get("/api/status").status, 401);
    third.write("stop-service\n");
    QVERIFY(third.waitForFinished(10000));
}

void TestKorvantaTessalineCore::consoleCommandsPlayDevices()
{
    QTemporaryDir configDir;
    QProcess process;
    QVERIFY(startHost(process, environmentFor(configDir.path())));

    // One batch of commands ending in stop-service, so the whole output can be read after the
    // process exits.
    process.write("connect Ward tablet\npair Desk phone\nwatch Desk phone\nstop-sharing\n"
                  "status\nconfig\nfly away\nstop-service\n");
    QVERIFY(process.waitForFinished(10000));

    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    // The connect line carries a six-digit code that varies, so it is matched by pattern.
    QVERIFY2(QRegularExpression("Device \"Ward tablet\" asks to connect \\(code \\d{6}\\)")
                 .match(output)
                 .hasMatch(),
             qPrintable(output));
    // The other lines are fixed text; fly must be reported as unknown, and config prints the
    // settings including max_bitrate.
    for (const char* line :
         {"Device \"Desk phone\" paired", "Device \"Desk phone\" started watching",
          "Device \"Desk phone\" stopped watching", "Sharing stopped",
          "Sharing not running, 0 active session(s)", "Waiting: \"Ward tablet\"",
          "Unknown command \"fly\"", "TLS handshakes: 0", "\"max_bitrate\":\"0\""})
        QVERIFY2(output.contains(line), line);
    // Ending with stop-service gives the service-stop exit code, not 0.
    QCOMPARE(process.exitCode(), ServiceStopExitCode);
}

void TestKorvantaTessalineCore::demoDeviceAsksAndWatchesOnceAllowed()
{
    QTemporaryDir configDir;
    QProcess process;
    // In demo mode the device asks only once setup completes: a pair registered, then the
    // configuration written.
    QVERIFY(startHost(process, environmentFor(configDir.path()), {"--demo"}));
    QByteArray output;

    ApiTestClient client(firstCertificateIn(configDir.filePath("credentials/cacert.pem")));
    client.setCredentials("demo", "pass");
    const QJsonObject registration{{"currentUsername", ""},
                                   {"currentPassword", ""},
                                   {"newUsername", "demo"},
                                   {"newPassword", "pass"},
                                   {"confirmNewPassword", "pass"}};
    QCOMPARE(client.post("/api/password", registration).status, 200);
    // This configuration write after registration completes the setup.
    QCOMPARE(client.post("/api/config", QJsonObject{{"tessaline_name", "Scanner PC"}}).status, 200);
    QVERIFY2(waitForOutput(process, output, "Setup completed"), output);
    QVERIFY2(waitForOutput(process, output, "asks to connect"), output);
    // The pending request's id is needed to answer it.
    const QString requestId = client.get("/api/pending-connect").json()["requestId"].toString();
    QVERIFY(!requestId.isEmpty());

    // Allowing with remember pairs the device, which then starts watching.
    QCOMPARE(client
                 .post("/api/connect-decision",
                       QJsonObject{{"requestId", requestId}, {"allow", true}, {"remember", true}})
                 .status,
             200);

    QVERIFY2(waitForOutput(process, output, "paired"), output);
    QVERIFY2(waitForOutput(process, output, "started watching"), output);
    QCOMPARE(kill(pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(10000));
    // Ctrl+C still gives code 0 after a session ran.
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestKorvantaTessalineCore)
#include "tst_korvantatessalinecore.moc"

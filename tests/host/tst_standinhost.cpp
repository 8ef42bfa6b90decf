/*
 * Exercises StandInHost over real HTTPS through ApiTestClient: authentication and pair
 * registration, read endpoint shapes, connect requests and decisions, device and sharing actions,
 * configuration writes and setup completion, refusal of bad input, injected faults and raw
 * replies, request recording, TLS handshake counts, listener lifetime, and the pair kept in a
 * config folder across restarts. init starts a fresh host on the self-signed identity made once in
 * initTestCase, and cleanup destroys client then host, so each test begins unregistered and
 * listening. Snapshot gathers the host state so a test can show a refused request changed nothing.
 */
#include "apitestclient.h"
#include "certificatefactory.h"
#include "certificatestore.h"
#include "credentialfile.h"
#include "standinhost.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QByteArray User = "kqkdrkmbm-jxgll";
const QByteArray Password = "s3cret-Pa55word_0123456789abcdef";

// Everything a request could change, to show that one changed nothing.
struct Snapshot
{
    QJsonObject status;
    QJsonArray devices;
    QJsonObject config;
    QJsonObject pending;
    // Equal only when all four parts match; status is assembled from activeSessions and
    // applicationRunning in snapshot().
    bool operator==(const Snapshot& other) const
    {
        return status == other.status && devices == other.devices && config == other.config &&
               pending == other.pending;
    }
};

// Builds the body /api/password expects; empty current fields mean a first registration, filled
// ones prove the pair being replaced.
QJsonObject passwordBody(const QString& currentUser, const QString& currentPassword,
                         const QString& newUser, const QString& newPassword,
                         const QString& confirmation)
{
    return {{"currentUsername", currentUser},
            {"currentPassword", currentPassword},
            {"newUsername", newUser},
            {"newPassword", newPassword},
            {"confirmNewPassword", confirmation}};
}

QSslConfiguration trusting(const QSslCertificate& certificate)
{
    // Starts from the defaults and replaces the CA list, so only the given certificate is
    // accepted.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates({certificate});
    return configuration;
}

// The host runs in this thread, so the handshake must not block its event loop.
bool connectEncrypted(QSslSocket& socket)
{
    QSignalSpy encrypted(&socket, &QSslSocket::encrypted);
    socket.connectToHostEncrypted("127.0.0.1", StandInHost::Port);
    // Waiting on the spy turns the event loop, letting the host answer; false after five seconds
    // without encryption.
    return encrypted.wait(5000);
}

QByteArray basic(const QByteArray& user, const QByteArray& password)
{
    // For user a and password b this gives Basic YTpi.
    return "Basic " + (user + ':' + password).toBase64();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // True only when the file opened and every byte was written; WriteOnly truncates any earlier
    // content.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QJsonObject deviceNamed(const QJsonArray& devices, const QString& name)
{
    for (const QJsonValue& device : devices) {
        // First device whose name matches, or an empty object when none does, which
        // connectDecision reads as no device added.
        if (device["name"].toString() == name)
            return device.toObject();
    }
    return {};
}

} // namespace

class TestStandInHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void authentication_data();
    void authentication();
    void firstRegistration_data();
    void firstRegistration();
    void changingCredentialsNeedsTheCurrentPair_data();
    void changingCredentialsNeedsTheCurrentPair();

    void readsAnswerTheirShapes();
    void pendingRequestCountsDownAndExpires();
    void connectDecision_data();
    void connectDecision();
    void decisionOnUnknownRequestChangesNothing();
    void unpairRemovesTheDevice();
    void stopSharingEndsEverySession();
    void restartClosesTheConnectionAndSharingRunsAgain();
    void repeatedRestartRequestsRestartOnce();
    void resetDisplaySettingsClearsTheOutput();
    void configWriteReplacesSettingsAndKeepsOwnKeys();
    void setupCompletesWithTheFirstConfigWriteAfterRegistration_data();
    void setupCompletesWithTheFirstConfigWriteAfterRegistration();
    void badInputChangesNothing_data();
    void badInputChangesNothing();

    void faults_data();
    void faults();
    void rawReplyAnswersUntilCleared();
    void recordsEveryRequestInOrder();
    void countsHandshakesOfNewConnections();
    void stopClosesListenerAndConnections();
    void secondHostCannotTakeThePort();
    void servesTheCertificateKeptInTheConfigFolder();

    void keptPairSurvivesARestart_data();
    void keptPairSurvivesARestart();
    void keptPairFileIsPrivateAndHoldsNoPassword();
    void damagedKeptPairLeavesTheHostUnregistered_data();
    void damagedKeptPairLeavesTheHostUnregistered();
    void registrationThatCannotBeKeptIsRefused();
    void keptPairMeansTheSetupCompletedBefore();

private:
    Snapshot snapshot() const;
    // Puts the test's identity in the folder, so that a host there needs no new key.
    bool keepIdentityIn(const QTemporaryDir& configDir) const;
    // A new host on the folder, as after a restart.
    bool restartIn(const QTemporaryDir& configDir);
    void registerPair();
    bool perform(const QString& step);

    // Made once in initTestCase and used by every host the tests start and by every client's
    // trust.
    CertificateIdentity m_identity;
    // Recreated by init for each test and destroyed in cleanup.
    std::unique_ptr<StandInHost> m_host;
    std::unique_ptr<ApiTestClient> m_client;
};

void TestStandInHost::initTestCase()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Valid from a day ago to a day ahead, so it is current throughout the run.
    m_identity = CertificateFactory::selfSigned("Host test", now.addDays(-1), now.addDays(1));
    QVERIFY(!m_identity.certificate.isNull());
}

void TestStandInHost::init()
{
    m_host = std::make_unique<StandInHost>();
    // Each test gets a host listening on StandInHost::Port with no pair registered.
    QVERIFY(m_host->start(m_identity));
    m_client = std::make_unique<ApiTestClient>(m_identity.certificate);
}

void TestStandInHost::cleanup()
{
    m_client.reset();
    m_host.reset();
}

Snapshot TestStandInHost::snapshot() const
{
    // Reads the host directly rather than over HTTP, so taking a snapshot records no request; the
    // first part mirrors the shape of /api/status.
    return {QJsonObject{{"active_sessions", m_host->activeSessions()},
                        {"application_running", m_host->applicationRunning()}},
            m_host->devices(), m_host->config(), m_host->pendingConnect()};
}

void TestStandInHost::registerPair()
{
    // Registers on the host directly, skipping /api/password, then makes the client send the same
    // pair.
    m_host->registerCredentials(User, Password);
    m_client->setCredentials(User, Password);
}

void TestStandInHost::authentication_data()
{
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");

    // right is the valid header for the registered pair; each other row spoils one part of it.
    const QByteArray right = "Basic " + (User + ':' + Password).toBase64();
    QTest::newRow("right pair") << right << "/api/status" << 200;
    QTest::newRow("no header") << QByteArray() << "/api/status" << 401;
    QTest::newRow("wrong password")
        << "Basic " + (User + ":wrong").toBase64() << "/api/status" << 401;
    QTest::newRow("wrong user") << "Basic " + ("other:" + Password).toBase64() << "/api/config"
                                << 401;
    // User and password run together without a colon, so the host cannot split them.
    QTest::newRow("no colon") << "Basic " + (User + Password).toBase64() << "/api/status" << 401;
    QTest::newRow("not base64") << QByteArray("Basic ***") << "/api/status" << 401;
    QTest::newRow("other scheme") << "Bearer " + (User + ':' + Password).toBase64() << "/api/status"
                                  << 401;
    // Authentication comes before routing: an unknown path gives 401 without credentials and 404
    // only with the right pair.
    QTest::newRow("unknown path, no header") << QByteArray() << "/api/nothing" << 401;
    QTest::newRow("unknown path, right pair") << right << "/api/nothing" << 404;
}

void TestStandInHost::authentication()
{
    QFETCH(QByteArray, authorization);
    QFETCH(QString, path);
    QFETCH(int, status);
    m_host->registerCredentials(User, Password);
    m_client->setAuthorization(authorization);

    const ApiResult result = m_client->get(path);

    QCOMPARE(result.status, status);
    // Every answer, errors included, is JSON.
    QCOMPARE(result.header("Content-Type"), QByteArray("application/json"));
    if (status != 200)
        QVERIFY(!result.json()["error"].toString().isEmpty());
    // A 401 carries a Basic challenge.
    if (status == 401)
        QVERIFY(result.header("WWW-Authenticate").startsWith("Basic"));
}

void TestStandInHost::firstRegistration_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const auto compact = [](const QJsonObject& object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    // missing lacks confirmNewPassword and mistyped makes newPassword a number; both must be
    // refused with 400.
    QJsonObject missing = passwordBody("", "", User, Password, Password);
    missing.remove("confirmNewPassword");
    QJsonObject mistyped = passwordBody("", "", User, Password, Password);
    mistyped["newPassword"] = 42;

    QTest::newRow("empty current pair")
        << compact(passwordBody("", "", User, Password, Password)) << 200;
    // Naming a current pair on a host that has none gives 401, not a first registration.
    QTest::newRow("a current pair that does not exist")
        << compact(passwordBody("admin", "admin", User, Password, Password)) << 401;
    QTest::newRow("confirmation differs")
        << compact(passwordBody("", "", User, Password, "other")) << 400;
    QTest::newRow("empty new user") << compact(passwordBody("", "", "", Password, Password)) << 400;
    QTest::newRow("empty new password") << compact(passwordBody("", "", User, "", "")) << 400;
    QTest::newRow("missing field") << compact(missing) << 400;
    QTest::newRow("mistyped field") << compact(mistyped) << 400;
    QTest::newRow("not JSON") << QByteArray("newUsername=x") << 400;
    QTest::newRow("JSON array") << QByteArray("[]") << 400;
    QTest::newRow("empty body") << QByteArray() << 400;
}

void TestStandInHost::firstRegistration()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The client authenticates its registration with the pair it registers.
    m_client->setCredentials(User, Password);

    const ApiResult result = m_client->post("/api/password", body);

    QCOMPARE(result.status, status);
    // Only an accepted registration leaves credentials on the host and makes the same pair valid
    // for later reads.
    QCOMPARE(m_host->hasCredentials(), status == 200);
    QCOMPARE(m_client->get("/api/status").status, status == 200 ? 200 : 401);
    if (status != 200)
        QVERIFY(!result.json()["error"].toString().isEmpty());
}

void TestStandInHost::changingCredentialsNeedsTheCurrentPair_data()
{
    QTest::addColumn<QString>("currentUser");
    QTest::addColumn<QString>("currentPassword");
    QTest::addColumn<QByteArray>("authorizingPassword");
    QTest::addColumn<bool>("accepted");

    // Replacing the pair needs proof of the current one, either in the body or in the
    // Authorization header; guess is a wrong password.
    QTest::newRow("current pair in the body")
        << QString(User) << QString(Password) << QByteArray("guess") << true;
    QTest::newRow("current pair in the header") << ""
                                                << "" << Password << true;
    QTest::newRow("neither") << ""
                             << "" << QByteArray("guess") << false;
    // A wrong current password in the body is refused, with the header sending an empty password.
    QTest::newRow("wrong current password") << QString(User) << "guess" << QByteArray() << false;
}

void TestStandInHost::changingCredentialsNeedsTheCurrentPair()
{
    QFETCH(QString, currentUser);
    QFETCH(QString, currentPassword);
    QFETCH(QByteArray, authorizingPassword);
    QFETCH(bool, accepted);
    m_host->registerCredentials(User, Password);
    m_client->setCredentials(User, authorizingPassword);

    const ApiResult result =
        m_client->post("/api/password", passwordBody(currentUser, currentPassword, "newcomer",
                                                     "new-password", "new-password"));

    // On acceptance the old pair stops working and newcomer's starts; on refusal it is the other
    // way round.
    QCOMPARE(result.status, accepted ? 200 : 401);
    m_client->setCredentials(User, Password);
    QCOMPARE(m_client->get("/api/status").status, accepted ? 401 : 200);
    m_client->setCredentials("newcomer", "new-password");
    QCOMPARE(m_client->get("/api/status").status, accepted ? 200 : 401);
}

void TestStandInHost::readsAnswerTheirShapes()
{
    registerPair();
    m_host->addDevice("Tablet", "UUID-1");

    const QJsonObject status = m_client->get("/api/status").json();
    // A fresh host idles until a device watches.
    QCOMPARE(status, QJsonObject({{"active_sessions", 0}, {"application_running", false}}));

    const QJsonArray devices = m_client->get("/api/clients/list").json()["named_certs"].toArray();
    // A device added without a third argument is enabled, inactive and not session-only.
    QCOMPARE(devices, QJsonArray({QJsonObject{{"name", "Tablet"},
                                              {"uuid", "UUID-1"},
                                              {"enabled", true},
                                              {"active", false},
                                              {"session_only", false}}}));

    const QJsonObject config = m_client->get("/api/config").json();
    QCOMPARE(config, m_host->config());
    for (const char* key : {"status", "platform", "version", "tessaline_name", "output_name"})
        QVERIFY2(config.contains(key), key);
    // Numeric settings are reported as strings.
    QCOMPARE(config["max_bitrate"], QJsonValue("0"));
    QCOMPARE(config["lan_encryption_mode"], QJsonValue("1"));
    QCOMPARE(config["stream_audio"], QJsonValue("enabled"));
    QCOMPARE(config["encoder"], QJsonValue(""));

    QCOMPARE(m_client->get("/api/pending-connect").json(), QJsonObject({{"pending", false}}));
    const QString requestId = m_host->requestConnect("Phone", 30);
    const QJsonObject pending = m_client->get("/api/pending-connect").json();
    QCOMPARE(pending["pending"], QJsonValue(true));
    QCOMPARE(pending["name"], QJsonValue("Phone"));
    QCOMPARE(pending["requestId"], QJsonValue(requestId));
    // The pairing code is exactly six digits.
    QVERIFY(QRegularExpression("^\\d{6}$").match(pending["code"].toString()).hasMatch());
    // expiresIn starts at the lifetime passed to requestConnect, counted in seconds.
    QCOMPARE(pending["expiresIn"], QJsonValue(30));
}

void TestStandInHost::pendingRequestCountsDownAndExpires()
{
    m_host->requestConnect("Phone", 2);
    // With a two-second lifetime, expiresIn falls to 1 within the first two seconds, and the
    // request is gone within two more.
    QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingConnect()["expiresIn"].toInt(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_host->pendingConnect(), QJsonObject({{"pending", false}}), 2000);

    // A newer request replaces the one that waits.
    m_host->requestConnect("Phone", 30);
    const QString second = m_host->requestConnect("Tablet", 30);
    QCOMPARE(m_host->pendingConnect()["requestId"].toString(), second);
}

void TestStandInHost::connectDecision_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("remember");

    QTest::newRow("allowed and remembered") << true << true;
    QTest::newRow("allowed for the session") << true << false;
    QTest::newRow("denied") << false << false;
    // Denying ignores remember: no device is added either way.
    QTest::newRow("denied, remember ignored") << false << true;
}

void TestStandInHost::connectDecision()
{
    QFETCH(bool, allow);
    QFETCH(bool, remember);
    registerPair();
    // connectDecided fires once per decision, with allow as its second argument.
    QSignalSpy decided(m_host.get(), &StandInHost::connectDecided);
    const QString requestId = m_host->requestConnect("Phone", 30);

    const ApiResult result = m_client->post(
        "/api/connect-decision",
        QJsonObject{{"requestId", requestId}, {"allow", allow}, {"remember", remember}});

    QCOMPARE(result.status, 200);
    QCOMPARE(m_host->pendingConnect(), QJsonObject({{"pending", false}}));
    // Allowing starts one session and marks the application running; denying leaves both off.
    QCOMPARE(m_host->activeSessions(), allow ? 1 : 0);
    QCOMPARE(m_host->applicationRunning(), allow);
    const QJsonObject device = deviceNamed(m_host->devices(), "Phone");
    QCOMPARE(device.isEmpty(), !allow);
    if (allow) {
        QCOMPARE(device["active"], QJsonValue(true));
        // Without remember the device is session-only.
        QCOMPARE(device["session_only"], QJsonValue(!remember));
        QVERIFY(!device["uuid"].toString().isEmpty());
    }
    QCOMPARE(decided.count(), 1);
    QCOMPARE(decided.first().at(1).toBool(), allow);
}

void TestStandInHost::decisionOnUnknownRequestChangesNothing()
{
    registerPair();
    m_host->requestConnect("Phone", 30);
    const Snapshot before = snapshot();

    const ApiResult result = m_client->post(
        "/api/connect-decision",
        QJsonObject{{"requestId", "not-the-one"}, {"allow", true}, {"remember", true}});

    QCOMPARE(result.status, 404);
    // A decision on an unknown id gives 404 and leaves the real pending request untouched.
    QVERIFY(snapshot() == before);
}

void TestStandInHost::unpairRemovesTheDevice()
{
    registerPair();
    m_host->addDevice("Tablet", "UUID-1");
    m_host->addDevice("Phone", "UUID-2");
    // UUID-2 is active, so unpairing it must also bring the session count to 0.
    m_host->setDeviceActive("UUID-2", true);

    QCOMPARE(m_client->post("/api/clients/unpair", QJsonObject{{"uuid", "UUID-2"}}).status, 200);
    QCOMPARE(m_host->devices().size(), 1);
    QCOMPARE(m_host->devices().first()["uuid"], QJsonValue("UUID-1"));
    QCOMPARE(m_host->activeSessions(), 0);

    const Snapshot before = snapshot();
    // Unpairing the same uuid again finds nothing: 404 and no change.
    QCOMPARE(m_client->post("/api/clients/unpair", QJsonObject{{"uuid", "UUID-2"}}).status, 404);
    QVERIFY(snapshot() == before);
}

void TestStandInHost::stopSharingEndsEverySession()
{
    registerPair();
    m_host->addDevice("Tablet", "UUID-1");
    // The third argument true makes Guest session-only.
    m_host->addDevice("Guest", "UUID-2", true);
    m_host->setDeviceActive("UUID-1", true);
    m_host->setDeviceActive("UUID-2", true);
    QCOMPARE(m_host->activeSessions(), 2);

    QCOMPARE(m_client->post("/api/sharing/stop", QByteArray("{}")).status, 200);

    QCOMPARE(m_client->get("/api/status").json(),
             QJsonObject({{"active_sessions", 0}, {"application_running", false}}));
    // The paired device stays, inactive; the session-only one is gone with its session.
    QCOMPARE(m_host->devices().size(), 1);
    // The remaining device is Tablet.
    QCOMPARE(m_host->devices().first()["active"], QJsonValue(false));
}

void TestStandInHost::restartClosesTheConnectionAndSharingRunsAgain()
{
    registerPair();
    m_host->addDevice("Tablet", "UUID-1");
    m_host->setDeviceActive("UUID-1", true);
    // Marked stopped first, so application_running true after the restart shows the restart
    // started it again.
    m_host->setApplicationRunning(false);

    const ApiResult result = m_client->post("/api/restart", QByteArray("{}"));

    // /api/restart closes the connection instead of answering, hence status 0 and a
    // closed-connection error.
    QCOMPARE(result.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(result.status, 0);
    // The next request, on a new connection, sees the sessions ended and the application running.
    QCOMPARE(m_client->get("/api/status").json(),
             QJsonObject({{"active_sessions", 0}, {"application_running", true}}));
    QCOMPARE(m_host->devices().first()["active"], QJsonValue(false));
}

// The network layer resends an unanswered POST on a new connection.
void TestStandInHost::repeatedRestartRequestsRestartOnce()
{
    registerPair();
    m_host->addDevice("Tablet", "UUID-1");
    QSignalSpy events(m_host.get(), &StandInHost::eventOccurred);
    const auto restarts = [&] {
        // Counts eventOccurred signals whose first argument is the restart message.
        return std::count_if(events.cbegin(), events.cend(), [](const QList<QVariant>& event) {
            return event.at(0).toString() == "Sharing restarted";
        });
    };

    m_client->post("/api/restart", QByteArray("{}"));
    m_host->setDeviceActive("UUID-1", true);
    // These come right after a restart and change nothing, so the session made active in between
    // survives.
    m_client->post("/api/restart", QByteArray("{}"));
    m_client->post("/api/restart", QByteArray("{}"));

    QCOMPARE(restarts(), 1);
    QCOMPARE(m_host->activeSessions(), 1);

    // Once the host is back, a new request restarts it again.
    QTest::qWait(2100);
    // After 2.1 seconds the repeats are no longer ignored: this request restarts again and ends
    // the session.
    const ApiResult result = m_client->post("/api/restart", QByteArray("{}"));
    QCOMPARE(result.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(restarts(), 2);
    QCOMPARE(m_host->activeSessions(), 0);
}

void TestStandInHost::resetDisplaySettingsClearsTheOutput()
{
    registerPair();
    QJsonObject config = m_host->config();
    config["output_name"] = "\\\\.\\DISPLAY2";
    m_host->setConfig(config);

    // The reset empties output_name and leaves every other setting as it was.
    QCOMPARE(m_client->post("/api/reset-display-device-persistence", QByteArray("{}")).status, 200);

    config["output_name"] = "";
    QCOMPARE(m_host->config(), config);
}

void TestStandInHost::configWriteReplacesSettingsAndKeepsOwnKeys()
{
    registerPair();
    const QJsonObject before = m_host->config();
    const QJsonObject written{{"tessaline_name", "Scanner PC"},
                              {"output_name", "HDMI-1"},
                              {"max_bitrate", 20000},
                              {"lan_encryption_mode", 2},
                              {"qp", 28.5},
                              {"keyboard", "disabled"},
                              {"flag", true},
                              {"version", "9.9"},
                              {"status", false}};

    // version, status and platform keep the host's values; every other setting is replaced by what
    // was written, and settings not written are dropped.
    QCOMPARE(m_client->post("/api/config", written).status, 200);

    // Written values come back as text: 20000 becomes "20000", 28.5 becomes "28.5" and true
    // becomes "true".
    const QJsonObject expected{{"tessaline_name", "Scanner PC"},
                               {"output_name", "HDMI-1"},
                               {"max_bitrate", "20000"},
                               {"lan_encryption_mode", "2"},
                               {"qp", "28.5"},
                               {"keyboard", "disabled"},
                               {"flag", "true"},
                               {"version", before["version"]},
                               {"status", before["status"]},
                               {"platform", before["platform"]}};
    QCOMPARE(m_client->get("/api/config").json(), expected);
}

void TestStandInHost::setupCompletesWithTheFirstConfigWriteAfterRegistration_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("completions");

    // setupCompleted fires on the first accepted config write after a registration; reads, refused
    // writes and later writes do not fire it, and changing the pair starts a new setup.
    QTest::newRow("registration alone") << QStringList{"register"} << 0;
    QTest::newRow("write after registration") << QStringList{"register", "write"} << 1;
    QTest::newRow("later writes") << QStringList{"register", "write", "write"} << 1;
    QTest::newRow("reads") << QStringList{"register", "read", "write"} << 1;
    QTest::newRow("refused write") << QStringList{"register", "bad write"} << 0;
    QTest::newRow("refused, then accepted") << QStringList{"register", "bad write", "write"} << 1;
    // A write with no pair registered is refused with 401 and completes nothing.
    QTest::newRow("write before any registration") << QStringList{"unauthorised write"} << 0;
    QTest::newRow("a new pair, a new setup")
        << QStringList{"register", "write", "change pair", "write"} << 2;
}

void TestStandInHost::setupCompletesWithTheFirstConfigWriteAfterRegistration()
{
    QFETCH(QStringList, steps);
    QFETCH(int, completions);
    QSignalSpy completed(m_host.get(), &StandInHost::setupCompleted);

    for (const QString& step : steps)
        QVERIFY2(perform(step), qPrintable(step));

    QCOMPARE(completed.count(), completions);
}

// One request as the control application sends it; true when answered as expected.
bool TestStandInHost::perform(const QString& step)
{
    if (step == "register") {
        m_client->setCredentials(User, Password);
        // First registration: an empty current pair, with the client already sending the new pair.
        return m_client->post("/api/password", passwordBody("", "", User, Password, Password))
                   .status == 200;
    }
    if (step == "change pair") {
        // Proves the old pair in the body, then switches the client to newcomer so later steps
        // authenticate.
        const bool changed =
            m_client
                ->post("/api/password",
                       passwordBody(User, Password, "newcomer", "new-password", "new-password"))
                .status == 200;
        m_client->setCredentials("newcomer", "new-password");
        return changed;
    }
    if (step == "read")
        return m_client->get("/api/config").status == 200;
    // tessaline_name as text is an accepted write; as an array it is refused with 400.
    const QJsonObject name{{"tessaline_name", "Scanner PC"}};
    if (step == "write")
        return m_client->post("/api/config", name).status == 200;
    if (step == "bad write")
        return m_client->post("/api/config", QJsonObject{{"tessaline_name", QJsonArray()}})
                   .status == 400;
    // Any other step name returns false, so a misspelt step fails the test.
    return step == "unauthorised write" && m_client->post("/api/config", name).status == 401;
}

void TestStandInHost::badInputChangesNothing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // Each row is a request the host must refuse with the given status, leaving the snapshot
    // unchanged.
    QTest::newRow("decision, not JSON")
        << QByteArray("POST") << "/api/connect-decision" << QByteArray("allow=true") << 400;
    QTest::newRow("decision, missing allow")
        << QByteArray("POST") << "/api/connect-decision"
        << QByteArray(R"({"requestId":"ID","remember":true})") << 400;
    QTest::newRow("decision, allow as text")
        << QByteArray("POST") << "/api/connect-decision"
        << QByteArray(R"({"requestId":"ID","allow":"true","remember":true})") << 400;
    QTest::newRow("decision, numeric id")
        << QByteArray("POST") << "/api/connect-decision"
        << QByteArray(R"({"requestId":7,"allow":true,"remember":true})") << 400;
    QTest::newRow("unpair, missing uuid")
        << QByteArray("POST") << "/api/clients/unpair" << QByteArray("{}") << 400;
    QTest::newRow("unpair, numeric uuid")
        << QByteArray("POST") << "/api/clients/unpair" << QByteArray(R"({"uuid":1})") << 400;
    QTest::newRow("stop, array body")
        << QByteArray("POST") << "/api/sharing/stop" << QByteArray("[]") << 400;
    QTest::newRow("stop, empty body")
        << QByteArray("POST") << "/api/sharing/stop" << QByteArray() << 400;
    QTest::newRow("restart, broken JSON")
        << QByteArray("POST") << "/api/restart" << QByteArray("{") << 400;
    QTest::newRow("reset, text body")
        << QByteArray("POST") << "/api/reset-display-device-persistence" << QByteArray("reset")
        << 400;
    QTest::newRow("config, not JSON")
        << QByteArray("POST") << "/api/config" << QByteArray("max_bitrate=1") << 400;
    // Configuration values must be scalars: arrays and null are refused.
    QTest::newRow("config, nested value")
        << QByteArray("POST") << "/api/config" << QByteArray(R"({"output_name":"X","fps":[30,60]})")
        << 400;
    QTest::newRow("config, null value")
        << QByteArray("POST") << "/api/config" << QByteArray(R"({"output_name":null})") << 400;
    // 405 for a known path with the wrong method, 404 for a path the API lacks.
    QTest::newRow("GET of an action")
        << QByteArray("GET") << "/api/sharing/stop" << QByteArray() << 405;
    QTest::newRow("POST of a read")
        << QByteArray("POST") << "/api/status" << QByteArray("{}") << 405;
    QTest::newRow("PUT of the configuration")
        << QByteArray("PUT") << "/api/config" << QByteArray("{}") << 405;
    QTest::newRow("DELETE of a device list")
        << QByteArray("DELETE") << "/api/clients/list" << QByteArray() << 405;
    QTest::newRow("unknown path") << QByteArray("POST") << "/api/sharing/pause" << QByteArray("{}")
                                  << 404;
    QTest::newRow("path outside the API") << QByteArray("GET") << "/" << QByteArray() << 404;
}

void TestStandInHost::badInputChangesNothing()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    registerPair();
    m_host->addDevice("Tablet", "UUID-1");
    m_host->setDeviceActive("UUID-1", true);
    // A device, an active session and a pending request are in place, so any change shows in the
    // snapshot.
    m_host->requestConnect("Phone", 30);
    const Snapshot before = snapshot();

    const ApiResult result = m_client->send(method, path, body);

    QCOMPARE(result.status, status);
    QVERIFY(!result.json()["error"].toString().isEmpty());
    // A 405 names the allowed methods in the Allow header.
    if (status == 405)
        QVERIFY(!result.header("Allow").isEmpty());
    QVERIFY(snapshot() == before);
}

void TestStandInHost::faults_data()
{
    // Each row pairs an injected fault with the status, Qt error and body the client must see; a
    // null body is not compared.
    QTest::addColumn<StandInHost::Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<QByteArray>("body");

    using Fault = StandInHost::Fault;
    QTest::newRow("unauthorized") << Fault::Unauthorized << 401
                                  << QNetworkReply::AuthenticationRequiredError
                                  << QByteArray(R"({"error":"authentication required"})");
    QTest::newRow("found") << Fault::Found << 302 << QNetworkReply::NoError << QByteArray();
    QTest::newRow("temporary redirect")
        << Fault::TemporaryRedirect << 307 << QNetworkReply::NoError << QByteArray();
    QTest::newRow("server error") << Fault::ServerError << 500 << QNetworkReply::InternalServerError
                                  << QByteArray();
    // The empty body is an empty but non-null array, so it is compared and must be empty.
    QTest::newRow("empty body") << Fault::EmptyBody << 200 << QNetworkReply::NoError
                                << QByteArray("");
    QTest::newRow("not JSON") << Fault::NotJson << 200 << QNetworkReply::NoError
                              << QByteArray("not json");
    QTest::newRow("JSON array") << Fault::JsonArray << 200 << QNetworkReply::NoError
                                << QByteArray("[]");
    QTest::newRow("closed connection")
        << Fault::CloseConnection << 0 << QNetworkReply::RemoteHostClosedError << QByteArray();
    // The host stays silent and the client's 500 ms transfer timeout aborts the request, which Qt
    // reports as operation cancelled.
    QTest::newRow("never answers")
        << Fault::NeverAnswer << 0 << QNetworkReply::OperationCanceledError << QByteArray();
}

void TestStandInHost::faults()
{
    QFETCH(StandInHost::Fault, fault);
    QFETCH(int, status);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(QByteArray, body);
    registerPair();
    // A short timeout ends the never-answering case after half a second of silence.
    m_client->setTransferTimeout(500);
    // Running is set true so the later real stop can be seen turning it false.
    m_host->setApplicationRunning(true);
    m_host->setFault("/api/sharing/stop", fault);
    const Snapshot before = snapshot();

    const ApiResult result = m_client->post("/api/sharing/stop", QByteArray("{}"));

    QCOMPARE(result.status, status);
    QCOMPARE(result.error, error);
    if (!body.isNull())
        QCOMPARE(result.body, body);
    // Redirects keep their Location header because the client does not follow them.
    if (status == 302 || status == 307)
        QVERIFY(!result.header("Location").isEmpty());
    // The fault takes the place of the endpoint's effect: the application is still running.
    QVERIFY(snapshot() == before);
    // At least one request is recorded; after a dropped connection the POST can be sent again.
    QVERIFY(m_host->requests().size() >= 1);

    // Other paths keep working, and clearing the fault restores the endpoint.
    QCOMPARE(m_client->get("/api/status").status, 200);
    m_host->setFault("/api/sharing/stop", StandInHost::Fault::None);
    QCOMPARE(m_client->post("/api/sharing/stop", QByteArray("{}")).status, 200);
    QVERIFY(!m_host->applicationRunning());
}

void TestStandInHost::rawReplyAnswersUntilCleared()
{
    registerPair();
    // A raw reply is sent as given instead of the real answer, even JSON the host would never
    // produce, and leaves host state alone.
    m_host->setRawReply("/api/status", R"({"active_sessions":2.5})");
    const ApiResult raw = m_client->get("/api/status");
    QCOMPARE(raw.status, 200);
    QCOMPARE(raw.body, QByteArray(R"({"active_sessions":2.5})"));
    QCOMPARE(m_host->activeSessions(), 0);

    // An empty reply clears the override.
    m_host->setRawReply("/api/status", {});
    QCOMPARE(m_client->get("/api/status").json(),
             QJsonObject({{"active_sessions", 0}, {"application_running", false}}));
}

void TestStandInHost::recordsEveryRequestInOrder()
{
    QSignalSpy handled(m_host.get(), &StandInHost::requestHandled);
    m_client->get("/api/status");
    registerPair();
    // The unauthenticated GET above is recorded too, even though it was answered 401.
    m_client->post("/api/clients/unpair", QByteArray(R"({"uuid":"X"})"));

    const QList<RecordedRequest> requests = m_host->requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QCOMPARE(requests.at(0).path, QString("/api/status"));
    // Lookup ignores case, as user-agent finding the User-Agent header shows.
    QVERIFY(requests.at(0).header("authorization").isEmpty());
    QCOMPARE(requests.at(1).method, QByteArray("POST"));
    QCOMPARE(requests.at(1).path, QString("/api/clients/unpair"));
    QCOMPARE(requests.at(1).header("Authorization"), "Basic " + (User + ':' + Password).toBase64());
    QCOMPARE(requests.at(1).header("user-agent"), QByteArray("HostTest/1.0"));
    QCOMPARE(requests.at(1).header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(requests.at(1).body, QByteArray(R"({"uuid":"X"})"));
    QCOMPARE(handled.count(), 2);
    // requestHandled carries the RecordedRequest itself as its first argument.
    QCOMPARE(handled.at(1).at(0).value<RecordedRequest>().path, QString("/api/clients/unpair"));

    m_host->clearRequests();
    QVERIFY(m_host->requests().isEmpty());
}

void TestStandInHost::countsHandshakesOfNewConnections()
{
    registerPair();
    // Five requests from one client share one kept-alive connection, so one handshake is counted.
    for (int poll = 0; poll < 5; ++poll)
        QCOMPARE(m_client->get("/api/status").status, 200);
    QCOMPARE(m_host->tlsHandshakes(), 1);

    // A second client has its own QNetworkAccessManager and so opens a new connection.
    ApiTestClient second(m_identity.certificate);
    second.setCredentials(User, Password);
    QCOMPARE(second.get("/api/status").status, 200);
    QCOMPARE(m_host->tlsHandshakes(), 2);
}

void TestStandInHost::stopClosesListenerAndConnections()
{
    QSslSocket socket;
    socket.setSslConfiguration(trusting(m_identity.certificate));
    QVERIFY(connectEncrypted(socket));
    QSignalSpy disconnected(&socket, &QSslSocket::disconnected);

    // The open socket must then see disconnected, and new requests are refused at connection time.
    m_host->stop();

    QVERIFY(!m_host->isListening());
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    QCOMPARE(m_client->get("/api/status").error, QNetworkReply::ConnectionRefusedError);
    // The same host object can listen again after stop.
    QVERIFY(m_host->start(m_identity));
    registerPair();
    QCOMPARE(m_client->get("/api/status").status, 200);
}

void TestStandInHost::secondHostCannotTakeThePort()
{
    StandInHost second;
    // m_host still holds the port, so this start fails and leaves the second host not listening.
    QVERIFY(!second.start(m_identity));
    QVERIFY(!second.isListening());
}

void TestStandInHost::servesTheCertificateKeptInTheConfigFolder()
{
    m_host->stop();
    QTemporaryDir configDir;
    // Starting on an empty folder creates its certificate file, which later starts must reuse.
    QVERIFY(m_host->start(configDir.path()));
    QFile file(configDir.filePath("credentials/cacert.pem"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QSslCertificate kept = QSslCertificate::fromData(file.readAll(), QSsl::Pem).value(0);
    QVERIFY(!kept.isNull());

    // Two rounds: each connects trusting only the file's certificate, then stops and restarts the
    // host on the same folder.
    for (int run = 0; run < 2; ++run) {
        QSslSocket socket;
        socket.setSslConfiguration(trusting(kept));
        QVERIFY2(connectEncrypted(socket), qPrintable(socket.errorString()));
        QCOMPARE(socket.peerCertificate(), kept);
        socket.disconnectFromHost();
        // A later start serves the same certificate.
        m_host->stop();
        QVERIFY(m_host->start(configDir.path()));
    }
}

bool TestStandInHost::keepIdentityIn(const QTemporaryDir& configDir) const
{
    const CertificateStore store(configDir.path());
    // Writes the test identity as the folder's key and certificate, so a host started there serves
    // m_identity and the client's trust still matches.
    return QDir().mkpath(configDir.filePath("credentials")) &&
           writeFile(store.keyPath(), m_identity.key.toPem()) &&
           writeFile(store.certificatePath(), m_identity.certificate.toPem());
}

bool TestStandInHost::restartIn(const QTemporaryDir& configDir)
{
    // The old host goes first, releasing the port before the new one starts.
    m_host.reset();
    m_host = std::make_unique<StandInHost>();
    return keepIdentityIn(configDir) && m_host->start(configDir.path());
}

void TestStandInHost::keptPairSurvivesARestart_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");

    const QStringList registered{"register"};
    const QStringList replaced{"register", "change pair"};
    // Steps run between the two restarts; the header is what the client sends afterwards.
    QTest::newRow("registered pair") << registered << basic(User, Password) << 200;
    QTest::newRow("wrong password") << registered << basic(User, "wrong") << 401;
    QTest::newRow("other user") << registered << basic("other", Password) << 401;
    QTest::newRow("replaced pair, the new one")
        << replaced << basic("newcomer", "new-password") << 200;
    // After change pair, only newcomer's credentials survive the restart.
    QTest::newRow("replaced pair, the old one") << replaced << basic(User, Password) << 401;
}

void TestStandInHost::keptPairSurvivesARestart()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QTemporaryDir configDir;
    QVERIFY(restartIn(configDir));
    for (const QString& step : steps)
        QVERIFY2(perform(step), qPrintable(step));

    QVERIFY(restartIn(configDir));
    m_client->setAuthorization(authorization);

    // Credentials now come from the kept file, not from a new registration.
    QVERIFY(m_host->hasCredentials());
    QCOMPARE(m_client->get("/api/status").status, status);
}

void TestStandInHost::keptPairFileIsPrivateAndHoldsNoPassword()
{
    QTemporaryDir configDir;
    QVERIFY(restartIn(configDir));
    QVERIFY(perform("register"));

    const QString path = CredentialFile(configDir.path()).path();
    // Owner read and write only, as for the private key.
    QCOMPARE(QFile::permissions(path) & 0x0fff, QFile::ReadUser | QFile::WriteUser);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains(User));
    // The password must appear in no plain, base64, hex or Basic-header form; mid(6) drops the
    // Basic prefix.
    for (const QByteArray& form :
         {Password, Password.toBase64(), Password.toHex(), basic(User, Password).mid(6)})
        QVERIFY2(!content.contains(form), content);
}

void TestStandInHost::damagedKeptPairLeavesTheHostUnregistered_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");

    // Starts from a whole valid file and spoils one field per row; an undefined value removes the
    // key.
    const QJsonObject whole = HostCredentials(User, Password).toJson();
    const auto changed = [&](const QString& key, const QJsonValue& value) {
        QJsonObject json = whole;
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        return QJsonDocument(json).toJson();
    };
    QTest::newRow("whole") << QJsonDocument(whole).toJson() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("user=admin") << false;
    // Dropping the last nine bytes cuts the JSON short.
    QTest::newRow("cut short") << QJsonDocument(whole).toJson().chopped(9) << false;
    QTest::newRow("JSON array") << QByteArray("[]") << false;
    QTest::newRow("no key") << changed("key", QJsonValue::Undefined) << false;
    QTest::newRow("key too short") << changed("key", "c2hvcnQ=") << false;
    QTest::newRow("salt not base64") << changed("salt", "***") << false;
    QTest::newRow("empty user") << changed("user", "") << false;
    QTest::newRow("user not text") << changed("user", 7) << false;
    QTest::newRow("other algorithm") << changed("algorithm", "MD5") << false;
    QTest::newRow("no iterations") << changed("iterations", 0) << false;
    // Iteration counts of 0 and of two billion are both refused.
    QTest::newRow("iterations past reason") << changed("iterations", 2000000000) << false;
}

// The file is written with the umask's permissions, not 0600: only its content counts.
void TestStandInHost::damagedKeptPairLeavesTheHostUnregistered()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QTemporaryDir configDir;
    const CredentialFile kept(configDir.path());
    QVERIFY(keepIdentityIn(configDir));
    QVERIFY(writeFile(kept.path(), content));
    m_host.reset();
    m_host = std::make_unique<StandInHost>();
    QSignalSpy events(m_host.get(), &StandInHost::eventOccurred);

    QVERIFY(m_host->start(configDir.path()));

    QCOMPARE(m_host->hasCredentials(), loaded);
    QCOMPARE(m_host->isSetUp(), loaded);
    // Exactly one event at start, and it mentions damage when the file is refused.
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().first().toString().contains("damaged"), !loaded);
    m_client->setCredentials(User, Password);
    // A refused file leaves no pair, so the stored credentials get 401.
    QCOMPARE(m_client->get("/api/status").status, loaded ? 200 : 401);
    if (loaded)
        return;
    // The application's registration replaces the damaged file.
    QVERIFY(perform("register"));
    // Registering again rewrites the file with owner-only permissions, and the pair then survives
    // another restart.
    QCOMPARE(QFile::permissions(kept.path()) & 0x0fff, QFile::ReadUser | QFile::WriteUser);
    QVERIFY(restartIn(configDir));
    QCOMPARE(m_client->get("/api/status").status, 200);
}

void TestStandInHost::registrationThatCannotBeKeptIsRefused()
{
    QTemporaryDir configDir;
    // A folder in the file's place can be neither read nor replaced.
    QVERIFY(QDir().mkpath(CredentialFile(configDir.path()).path()));
    QVERIFY(restartIn(configDir));
    QVERIFY(!m_host->hasCredentials());
    m_client->setCredentials(User, Password);

    const ApiResult result =
        m_client->post("/api/password", passwordBody("", "", User, Password, Password));

    // A registration that cannot be saved is answered 500 and is not applied in memory either.
    QCOMPARE(result.status, 500);
    QVERIFY(!result.json()["error"].toString().isEmpty());
    QVERIFY(!m_host->hasCredentials());
    QCOMPARE(m_client->get("/api/status").status, 401);
}

// The workstation was set up in an earlier run: writes complete nothing,
// until the application registers a new pair.
void TestStandInHost::keptPairMeansTheSetupCompletedBefore()
{
    QTemporaryDir configDir;
    // A pair saved before the host starts marks the setup as already completed.
    QVERIFY(CredentialFile(configDir.path()).save(HostCredentials(User, Password)));
    QVERIFY(restartIn(configDir));
    QSignalSpy completed(m_host.get(), &StandInHost::setupCompleted);
    m_client->setCredentials(User, Password);

    QVERIFY(m_host->isSetUp());
    // This write completes nothing; after a new pair, the next write does.
    QVERIFY(perform("write"));
    QCOMPARE(completed.count(), 0);
    QVERIFY(perform("change pair"));
    QVERIFY(perform("write"));
    QCOMPARE(completed.count(), 1);
}

QTEST_GUILESS_MAIN(TestStandInHost)
#include "tst_standinhost.moc"

/*
 * Tests ApiClient against a local TLS host that HostFixture runs in a private configuration folder
 * with a private credential target. For each test, init builds a fresh fixture. The test then
 * creates the client and a SignalLog through makeClient or makeReadyClient, makes client calls,
 * and compares the logged signal lines and the requests the host recorded. The groups cover
 * request shape, reply parsing and follow-up requests, the guards for missing credentials or
 * pinned certificate, the setupRequired latch, certificate pinning, credential storage and
 * provisioning, and configuration writes that merge parked changes. cleanup destroys the log, then
 * the client, then the fixture.
 */
#include "apiclient.h"
#include "certificatefactory.h"
#include "credentialstore.h"
#include "hostfixture.h"
#include "signallog.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QtTest>

#include <functional>
#include <memory>

using Operation = std::function<void(ApiClient&, StandInHost&)>;
// Operations, certificate identities and faults travel through QTest data columns, so they must be
// declared metatypes.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(CertificateIdentity)
Q_DECLARE_METATYPE(StandInHost::Fault)

namespace {

// These are the client's own texts for a missing pinned certificate and for a reply that is empty,
// not JSON, or a JSON array. matched() never lets networkError stand for either of them.
const QString waitingText = QStringLiteral("error Waiting for the local service certificate.");
const QString invalidText = QStringLiteral("error The local service returned an invalid response.");
// Stands for any text of the network layer's own in an expected signal line.
const QString networkError = QStringLiteral("error <network>");
// This is the Authorization value for the default tester/secret pair that provideCredentials
// stores.
const QByteArray testerAuthorization = "Basic " + QByteArray("tester:secret").toBase64();
// This is the upper bound for each QTRY wait. The hanging-host test uses its own longer bound of
// 15000 ms.
constexpr int replyTimeoutMs = 5000;

// The expected lines with "<network>" and a trailing "*" matched loosely, so
// that one comparison shows the whole sequence.
QStringList matched(const QStringList& actual, const QStringList& expected)
{
    // Starts from the actual lines and rewrites an entry to its pattern only when it matches. A
    // mismatch therefore stays visible in the comparison, and entries beyond the shorter list are
    // left as they are, so a length difference also shows.
    QStringList result = actual;
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i) {
        const QString& pattern = expected.at(i);
        // An error line counts as a network error only if it is neither of the client's own two
        // texts. This way "error <network>" cannot hide an invalid reply or a missing certificate.
        if (pattern == networkError && actual.at(i).startsWith(QStringLiteral("error ")) &&
            actual.at(i) != invalidText && actual.at(i) != waitingText)
            result[i] = pattern;
        else if (pattern.endsWith(u'*') && actual.at(i).startsWith(pattern.chopped(1)))
            result[i] = pattern;
    }
    return result;
}

QJsonObject bodyObject(const RecordedRequest& request)
{
    // A body that is not a JSON object yields an empty object, so lookups give undefined values
    // instead of failing.
    return QJsonDocument::fromJson(request.body).object();
}

QList<RecordedRequest> requestsTo(const StandInHost& host, const QByteArray& method,
                                  const QString& path)
{
    // Filters in the host's recorded order, so index 0 is the earliest matching request.
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : host.requests()) {
        if (request.method == method && request.path == path)
            found << request;
    }
    return found;
}

// Concatenates PEM blocks in the given order. The pin tests depend on that order: of a
// two-certificate file, only the first is accepted.
QByteArray pemOf(std::initializer_list<CertificateIdentity> identities)
{
    QByteArray pem;
    for (const CertificateIdentity& identity : identities)
        pem += identity.certificate.toPem();
    return pem;
}

// Lets replies that should not come have their chance to arrive.
void settle()
{
    // This fixed wait comes after the expected signals have arrived. Any extra signal or request
    // within it makes the exact comparisons that follow fail.
    QTest::qWait(300);
}

} // namespace

// QTest runs the private slots in declaration order, with init before and cleanup after each test
// function. Each _data slot supplies the rows for the test of the same name.
class TestApiClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestsCarryMethodPathHeadersAndBody_data();
    void requestsCarryMethodPathHeadersAndBody();
    void repliesEmitTheirSignalThenFollowUp_data();
    void repliesEmitTheirSignalThenFollowUp();
    void replyFieldsFallBackToDefaults_data();
    void replyFieldsFallBackToDefaults();

    // These guard tests check that calls made without stored credentials, or without a loaded
    // pinned certificate, never reach the host.
    void guardWithoutCredentialsRequiresSetupOnce();
    void guardWithoutCertificateReportsWaitingOnEveryCall();
    void guardWithNeitherReportsOnlySetupRequired();
    void setupStatusesRequireSetupUnderTheLatch_data();
    void setupStatusesRequireSetupUnderTheLatch();
    void successfulProvisioningReArmsTheLatch();
    void failedRepliesReportAndMakeNoFollowUp_data();
    void failedRepliesReportAndMakeNoFollowUp();
    void refusedConnectionReportsNetworkError();
    void hangingHostTimesOut();

    // These pinning tests check that the certificate file in the configuration folder alone
    // decides whether the handshake with the host is accepted.
    void pinDecidesTheConnection_data();
    void pinDecidesTheConnection();
    void trustedCertificateIsComparedWithThePin_data();
    void trustedCertificateIsComparedWithThePin();
    void certificateFolderFollowsTheVariables_data();
    void certificateFolderFollowsTheVariables();
    void provisioningLoadsACertificateThatAppearsLater();

    // These credential tests cover reading a stored record, falling back to the default target,
    // and provisioning a new pair with the host.
    void storedRecordBuildsTheAuthorization_data();
    void storedRecordBuildsTheAuthorization();
    void emptyTargetVariableUsesTheDefaultTarget();
    void provisioningStoresAndPostsANewPair();
    void secondProvisioningResendsTheSamePair();
    void provisioningReplacesCredentialsReadAtStart();
    void provisioningAnswerFailures_data();
    void provisioningAnswerFailures();

    // These configuration tests cover the write body, and how changes made before, during or after
    // a write are parked and replayed.
    void configurationWriteBody_data();
    void configurationWriteBody();
    void changesParkedBeforeTheConfigurationAreMerged();
    void changeDuringAWriteIsReplayedFromTheFollowingConfiguration();
    void changeDuringAFailedWriteIsReplayedFromTheHeldConfiguration();
    void changeAfterAWriteWaitsForTheFollowingConfiguration();
    void emptyConfigurationKeepsTheChangeParkedWithoutARequestLoop();
    void failedConfigurationRequestKeepsTheChangeParked();
    void changeWithoutCredentialsIsDropped();

private:
    // A host with credentials, a client that holds them and the pin, and a
    // log of the client's signals; the host's request list starts empty.
    bool makeReadyClient();
    // The log connects to the client it is given, so it must be created after the client and
    // destroyed before it. Tests prepare the certificate file, credentials and environment before
    // calling this.
    void makeClient();
    // Asks for the configuration and waits until the client holds it.
    bool holdConfiguration();

    // These identities are built once in initTestCase and shared by all tests and rows. Each holds
    // a certificate and its key.
    CertificateIdentity m_first;
    CertificateIdentity m_second;
    CertificateIdentity m_otherHostName;
    CertificateIdentity m_expired;
    CertificateIdentity m_authority;
    CertificateIdentity m_authoritySigned;

    // These are recreated per test: init makes the fixture, the test makes the client and log, and
    // cleanup destroys them in reverse order.
    std::unique_ptr<HostFixture> m_fixture;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<SignalLog> m_log;
};

void TestApiClient::initTestCase()
{
    // All certificates except the expired one are valid from a day ago to a year ahead. The
    // expired one ran from two years ago until yesterday.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_first =
        CertificateFactory::selfSigned(QStringLiteral("first"), now.addDays(-1), now.addYears(1));
    m_second =
        CertificateFactory::selfSigned(QStringLiteral("second"), now.addDays(-1), now.addYears(1));
    // This one carries a DNS name of a different host. It shows that a served certificate equal to
    // the pin is accepted despite the name mismatch.
    m_otherHostName = CertificateFactory::selfSignedFor(QStringLiteral("other host name"),
                                                        "DNS:tessaline.invalid", now.addDays(-1),
                                                        now.addYears(1));
    m_expired = CertificateFactory::selfSigned(QStringLiteral("expired"), now.addYears(-2),
                                               now.addDays(-1));
    // A private authority and a leaf it signed. The pair is used both untrusted and with the
    // authority added to the default SSL configuration.
    m_authority = CertificateFactory::authority(QStringLiteral("Private authority"));
    m_authoritySigned = CertificateFactory::signedBy(m_authority, QStringLiteral("signed"),
                                                     now.addDays(-1), now.addYears(1));
    // A failure in initTestCase aborts the whole run, because every certificate row depends on
    // these identities.
    QVERIFY(!m_first.certificate.isNull());
    QVERIFY(!m_second.certificate.isNull());
    QVERIFY(!m_otherHostName.certificate.isNull());
    QVERIFY(!m_expired.certificate.isNull());
    QVERIFY(!m_authority.certificate.isNull());
    QVERIFY(!m_authority.key.isNull());
    QVERIFY(!m_authoritySigned.certificate.isNull());
}

void TestApiClient::init()
{
    // Each test function and each data row gets a fresh fixture with its own configuration folder
    // and credential target.
    m_fixture = std::make_unique<HostFixture>();
}

void TestApiClient::cleanup()
{
    // The log is reset first because it is connected to the client. The client is reset before the
    // fixture, whose host it talks to.
    m_log.reset();
    m_client.reset();
    m_fixture.reset();
}

void TestApiClient::makeClient()
{
    m_client = std::make_unique<ApiClient>();
    m_log = std::make_unique<SignalLog>(*m_client);
}

bool TestApiClient::makeReadyClient()
{
    // Starts the host so that the certificate file is written, then stores and registers the
    // tester/secret pair. The client is created only after both steps, so hasCredentials confirms
    // it found the record.
    if (!m_fixture->startHost() || !m_fixture->provideCredentials())
        return false;
    makeClient();
    return m_client->hasCredentials();
}

bool TestApiClient::holdConfiguration()
{
    // Waits only for the first logged line and requires it to be the config signal, so an error or
    // setupRequired fails at once. Clearing the log and the requests afterwards makes later checks
    // see only what follows.
    m_client->requestConfig();
    if (!QTest::qWaitFor([this] { return !m_log->lines().isEmpty(); }, replyTimeoutMs) ||
        !m_log->lines().first().startsWith(QStringLiteral("config ")))
        return false;
    m_log->clear();
    m_fixture->host().clearRequests();
    return true;
}

void TestApiClient::requestsCarryMethodPathHeadersAndBody_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    // Each row makes exactly one call. The test checks only the first recorded request, so
    // follow-up requests do not matter here.
    QTest::newRow("status") << Operation([](ApiClient& c, StandInHost&) { c.requestStatus(); })
                            << QByteArray("GET") << "/api/status" << QByteArray();
    QTest::newRow("clients") << Operation([](ApiClient& c, StandInHost&) { c.requestClients(); })
                             << QByteArray("GET") << "/api/clients/list" << QByteArray();
    QTest::newRow("config") << Operation([](ApiClient& c, StandInHost&) { c.requestConfig(); })
                            << QByteArray("GET") << "/api/config" << QByteArray();
    QTest::newRow("pending") << Operation(
                                    [](ApiClient& c, StandInHost&) { c.requestPendingConnect(); })
                             << QByteArray("GET") << "/api/pending-connect" << QByteArray();
    // POST bodies are compared byte for byte. QJsonDocument writes keys sorted, so allow, remember
    // and requestId appear in that order.
    QTest::newRow("decision") << Operation([](ApiClient& c, StandInHost&) {
        c.decideConnect(QStringLiteral("req-7"), true, false);
    }) << QByteArray("POST") << "/api/connect-decision"
                              << QByteArray(
                                     R"({"allow":true,"remember":false,"requestId":"req-7"})");
    QTest::newRow("remove") << Operation([](ApiClient& c, StandInHost&) {
        c.removeClient(QStringLiteral("uuid-1"));
    }) << QByteArray("POST") << "/api/clients/unpair"
                            << QByteArray(R"({"uuid":"uuid-1"})");
    // An empty identifier is still sent, as an empty string rather than being left out.
    QTest::newRow("remove empty identifier")
        << Operation([](ApiClient& c, StandInHost&) { c.removeClient(QString()); })
        << QByteArray("POST") << "/api/clients/unpair" << QByteArray(R"({"uuid":""})");
    // Actions without parameters still send an empty JSON object as their body.
    QTest::newRow("stop") << Operation([](ApiClient& c, StandInHost&) { c.stopSharing(); })
                          << QByteArray("POST") << "/api/sharing/stop" << QByteArray("{}");
    QTest::newRow("restart") << Operation([](ApiClient& c, StandInHost&) { c.restartSharing(); })
                             << QByteArray("POST") << "/api/restart" << QByteArray("{}");
    QTest::newRow("reset display")
        << Operation([](ApiClient& c, StandInHost&) { c.resetDisplaySettings(); })
        << QByteArray("POST") << "/api/reset-display-device-persistence" << QByteArray("{}");
}

void TestApiClient::requestsCarryMethodPathHeadersAndBody()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    QVERIFY(makeReadyClient());
    operation(*m_client, m_fixture->host());
    // Waits only for the request to arrive, since only the outgoing request is checked and not the
    // reply.
    QTRY_VERIFY_WITH_TIMEOUT(!m_fixture->host().requests().isEmpty(), replyTimeoutMs);

    const RecordedRequest request = m_fixture->host().requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.body, body);
    // Every request authorizes with Basic credentials built from the stored pair.
    QCOMPARE(request.header("Authorization"), testerAuthorization);
    QCOMPARE(request.header("User-Agent"), QByteArray("KorvantaTessalinePC/1.0"));
    // Only a POST carries a Content-Type. For a GET the header is expected to be empty.
    QCOMPARE(request.header("Content-Type"),
             method == "POST" ? QByteArray("application/json") : QByteArray());
}

void TestApiClient::repliesEmitTheirSignalThenFollowUp_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("signalLines");

    // Host state set before the call shapes the reply: 2 sessions and a running application give
    // "status 2 1".
    QTest::newRow("status") << Operation([](ApiClient& c, StandInHost& host) {
        host.setActiveSessions(2);
        host.setApplicationRunning(true);
        c.requestStatus();
    }) << QStringList{"GET /api/status"}
                            << QStringList{"status 2 1"};
    QTest::newRow("clients") << Operation([](ApiClient& c, StandInHost& host) {
        host.addDevice(QStringLiteral("Tablet"), QStringLiteral("uuid-1"));
        c.requestClients();
    }) << QStringList{"GET /api/clients/list"}
                             << QStringList{"clients [{*"};
    QTest::newRow("config") << Operation([](ApiClient& c, StandInHost&) { c.requestConfig(); })
                            << QStringList{"GET /api/config"} << QStringList{"config {*"};
    QTest::newRow("pending") << Operation([](ApiClient& c, StandInHost& host) {
        host.requestConnect(QStringLiteral("Phone"));
        c.requestPendingConnect();
    }) << QStringList{"GET /api/pending-connect"}
                             << QStringList{"pending 1 'Phone' *"};
    // requestConnect returns the request id that the decision refers to. After the decision the
    // client re-reads pending connects, and the host has none left, so the line is "pending 0". No
    // success line is emitted.
    QTest::newRow("decision") << Operation([](ApiClient& c, StandInHost& host) {
        c.decideConnect(host.requestConnect(QStringLiteral("Phone")), true, true);
    }) << QStringList{"POST /api/connect-decision", "GET /api/pending-connect"}
                              << QStringList{"pending 0 *"};
    // A removal emits success, then refreshes the device list (now empty) and then the status, in
    // that order.
    QTest::newRow("remove") << Operation([](ApiClient& c, StandInHost& host) {
        host.addDevice(QStringLiteral("Tablet"), QStringLiteral("uuid-1"));
        c.removeClient(QStringLiteral("uuid-1"));
    }) << QStringList{"POST /api/clients/unpair", "GET /api/clients/list", "GET /api/status"}
                            << QStringList{"success Device removed.", "clients []", "status *"};
    QTest::newRow("stop") << Operation([](ApiClient& c, StandInHost&) { c.stopSharing(); })
                          << QStringList{"POST /api/sharing/stop", "GET /api/status"}
                          << QStringList{"success Sharing stopped.", "status 0 0"};
    // With a raw "{}" reply, a restart reports success and makes no follow-up request.
    QTest::newRow("restart answered") << Operation([](ApiClient& c, StandInHost& host) {
        host.setRawReply(QStringLiteral("/api/restart"), "{}");
        c.restartSharing();
    }) << QStringList{"POST /api/restart"}
                                      << QStringList{"success Sharing service is restarting."};
    // Resetting display settings is followed by a configuration read, not a status read.
    QTest::newRow("reset display")
        << Operation([](ApiClient& c, StandInHost&) { c.resetDisplaySettings(); })
        << QStringList{"POST /api/reset-display-device-persistence", "GET /api/config"}
        << QStringList{"success Display settings reset.", "config {*"};
}

void TestApiClient::repliesEmitTheirSignalThenFollowUp()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, signalLines);

    QVERIFY(makeReadyClient());
    operation(*m_client, m_fixture->host());
    // First waits for the expected lines, then settles and compares again, so a late extra signal
    // fails. The requests are compared exactly and in order.
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), signalLines), signalLines, replyTimeoutMs);
    settle();
    QCOMPARE(matched(m_log->lines(), signalLines), signalLines);
    QCOMPARE(m_fixture->requestLines(), requests);
}

void TestApiClient::replyFieldsFallBackToDefaults_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signalLine");

    const Operation status = [](ApiClient& c, StandInHost&) {
        c.requestStatus();
    };
    const Operation clients = [](ApiClient& c, StandInHost&) {
        c.requestClients();
    };
    const Operation pending = [](ApiClient& c, StandInHost&) {
        c.requestPendingConnect();
    };
    // Missing fields default to 0 sessions and not running.
    QTest::newRow("empty status") << status << "/api/status" << QByteArray("{}") << "status 0 0";
    // Only integral numbers count as a session count: 2.5 falls back to 0, while the true flag
    // still gives 1.
    QTest::newRow("fractional sessions")
        << status << "/api/status"
        << QByteArray(R"({"active_sessions":2.5,"application_running":true})") << "status 0 1";
    // Strings are not converted: "3" gives 0 sessions, and "yes" counts as not running.
    QTest::newRow("sessions as text")
        << status << "/api/status"
        << QByteArray(R"({"active_sessions":"3","application_running":"yes"})") << "status 0 0";
    QTest::newRow("no device list")
        << clients << "/api/clients/list" << QByteArray("{}") << "clients []";
    // A device list that is not an array yields an empty list instead of an error.
    QTest::newRow("device list not an array")
        << clients << "/api/clients/list" << QByteArray(R"({"named_certs":{"name":"x"}})")
        << "clients []";
    // Array entries are passed on unchanged and unchecked, even a bare number.
    QTest::newRow("device entries unchanged")
        << clients << "/api/clients/list" << QByteArray(R"({"named_certs":[{"odd":1},7]})")
        << R"(clients [{"odd":1},7])";
    // A missing name, id and code become empty strings, and the missing expiry becomes 0.
    QTest::newRow("only pending") << pending << "/api/pending-connect"
                                  << QByteArray(R"({"pending":true})") << "pending 1 '' '' '' 0";
}

void TestApiClient::replyFieldsFallBackToDefaults()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, signalLine);

    QVERIFY(makeReadyClient());
    m_fixture->host().setRawReply(path, body);
    operation(*m_client, m_fixture->host());
    // The whole log must equal this single line.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(), QStringList{signalLine}, replyTimeoutMs);
}

void TestApiClient::guardWithoutCredentialsRequiresSetupOnce()
{
    QVERIFY(m_fixture->startHost());
    makeClient();
    QVERIFY(!m_client->hasCredentials());

    m_client->requestStatus();
    // setupRequired is emitted synchronously on the first guarded call, with no event loop turn in
    // between.
    QCOMPARE(m_log->lines(), QStringList{"setupRequired"});
    // The later calls, including an action and a configuration change, add nothing. The latch lets
    // setupRequired out once, and no request reaches the host.
    m_client->requestClients();
    m_client->requestConfig();
    m_client->requestPendingConnect();
    m_client->decideConnect(QStringLiteral("req"), true, false);
    m_client->stopSharing();
    m_client->setOutputName(QStringLiteral("HDMI-1"));
    settle();
    QCOMPARE(m_log->lines(), QStringList{"setupRequired"});
    QVERIFY(m_fixture->host().requests().isEmpty());
}

void TestApiClient::guardWithoutCertificateReportsWaitingOnEveryCall()
{
    // The host serves a certificate but writes no file for the client to pin.
    QVERIFY(m_fixture->host().start(m_first));
    QVERIFY(m_fixture->provideCredentials());
    makeClient();

    // Unlike setupRequired, the waiting error is emitted synchronously on every call. Two rounds
    // of four calls give 4 lines, then 8.
    for (int poll = 1; poll <= 2; ++poll) {
        m_client->requestStatus();
        m_client->requestClients();
        m_client->requestConfig();
        m_client->requestPendingConnect();
        QCOMPARE(m_log->lines(), QStringList(4 * poll, waitingText));
    }
    // removeClient adds a ninth line, so action calls are guarded the same way as reads.
    m_client->removeClient(QStringLiteral("uuid-1"));
    QCOMPARE(m_log->lines().size(), 9);
    settle();
    QVERIFY(m_fixture->host().requests().isEmpty());
}

void TestApiClient::guardWithNeitherReportsOnlySetupRequired()
{
    QVERIFY(m_fixture->host().start(m_first));
    makeClient();

    // With neither credentials nor a certificate file, four different calls yield only one
    // setupRequired and no waiting error.
    m_client->requestStatus();
    m_client->restartSharing();
    m_client->resetDisplaySettings();
    m_client->setWorkstationSettings(QStringLiteral("Desk"), QString(), true, {});
    QCOMPARE(m_log->lines(), QStringList{"setupRequired"});
    settle();
    QVERIFY(m_fixture->host().requests().isEmpty());
}

void TestApiClient::setupStatusesRequireSetupUnderTheLatch_data()
{
    QTest::addColumn<StandInHost::Fault>("fault");
    // 302 and 307 answers count as setup statuses too, because redirects are not followed.
    QTest::newRow("401") << StandInHost::Fault::Unauthorized;
    QTest::newRow("302") << StandInHost::Fault::Found;
    QTest::newRow("307") << StandInHost::Fault::TemporaryRedirect;
}

void TestApiClient::setupStatusesRequireSetupUnderTheLatch()
{
    QFETCH(StandInHost::Fault, fault);

    QVERIFY(makeReadyClient());
    m_fixture->host().setFault(QStringLiteral("/api/status"), fault);
    m_fixture->host().setFault(QStringLiteral("/api/sharing/stop"), fault);

    // The first setup answer emits setupRequired. The next status and stop calls still go out,
    // three requests in all, but their identical answers stay silent and the stored credentials
    // are kept.
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(), QStringList{"setupRequired"}, replyTimeoutMs);
    m_client->requestStatus();
    m_client->stopSharing();
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->host().requests().size(), 3, replyTimeoutMs);
    settle();
    // Redirects are not followed, and the latch keeps the later answers silent.
    QCOMPARE(m_fixture->requestLines(),
             QStringList({"GET /api/status", "GET /api/status", "POST /api/sharing/stop"}));
    QCOMPARE(m_log->lines(), QStringList{"setupRequired"});
    QVERIFY(m_client->hasCredentials());
}

void TestApiClient::successfulProvisioningReArmsTheLatch()
{
    QVERIFY(m_fixture->startHost());
    makeClient();
    m_client->requestStatus();
    // Provisioning after the latch fired posts a new pair, then reads the configuration and then
    // the status.
    m_client->provisionCredentials();
    QTRY_COMPARE_WITH_TIMEOUT(
        matched(m_log->lines(),
                {"setupRequired", "credentialsProvisioned", "config *", "status *"}),
        QStringList({"setupRequired", "credentialsProvisioned", "config *", "status *"}),
        replyTimeoutMs);

    m_log->clear();
    // A later 401 must emit setupRequired again, which shows that successful provisioning re-armed
    // the latch.
    m_fixture->host().setFault(QStringLiteral("/api/status"), StandInHost::Fault::Unauthorized);
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(), QStringList{"setupRequired"}, replyTimeoutMs);
}

void TestApiClient::failedRepliesReportAndMakeNoFollowUp_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<StandInHost::Fault>("fault");
    QTest::addColumn<QString>("signalLine");

    using Fault = StandInHost::Fault;
    const Operation status = [](ApiClient& c, StandInHost&) {
        c.requestStatus();
    };
    const Operation stop = [](ApiClient& c, StandInHost&) {
        c.stopSharing();
    };
    const Operation remove = [](ApiClient& c, StandInHost&) {
        c.removeClient(QStringLiteral("uuid-1"));
    };
    const Operation restart = [](ApiClient& c, StandInHost&) {
        c.restartSharing();
    };
    const Operation decide = [](ApiClient& c, StandInHost&) {
        c.decideConnect(QStringLiteral("req"), false, false);
    };
    const QString statusPath = QStringLiteral("/api/status");
    const QString stopPath = QStringLiteral("/api/sharing/stop");

    // Server errors and closed connections surface the network layer's text. Malformed bodies give
    // the client's invalid-response text instead.
    QTest::newRow("status 500") << status << statusPath << Fault::ServerError << networkError;
    QTest::newRow("status empty body") << status << statusPath << Fault::EmptyBody << invalidText;
    QTest::newRow("status not json") << status << statusPath << Fault::NotJson << invalidText;
    QTest::newRow("status array") << status << statusPath << Fault::JsonArray << invalidText;
    QTest::newRow("status closed")
        << status << statusPath << Fault::CloseConnection << networkError;
    QTest::newRow("stop 500") << stop << stopPath << Fault::ServerError << networkError;
    QTest::newRow("stop empty body") << stop << stopPath << Fault::EmptyBody << invalidText;
    QTest::newRow("stop array") << stop << stopPath << Fault::JsonArray << invalidText;
    QTest::newRow("remove not json")
        << remove << "/api/clients/unpair" << Fault::NotJson << invalidText;
    QTest::newRow("decision 500") << decide << "/api/connect-decision" << Fault::ServerError
                                  << networkError;
    // A restart whose connection closes is still reported as success. A restart answered with an
    // empty body is not.
    QTest::newRow("restart closed") << restart << "/api/restart" << Fault::CloseConnection
                                    << "success Sharing service is restarting.";
    QTest::newRow("restart empty body")
        << restart << "/api/restart" << Fault::EmptyBody << invalidText;
}

void TestApiClient::failedRepliesReportAndMakeNoFollowUp()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(StandInHost::Fault, fault);
    QFETCH(QString, signalLine);

    QVERIFY(makeReadyClient());
    m_fixture->host().setFault(path, fault);
    operation(*m_client, m_fixture->host());
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {signalLine}), QStringList{signalLine},
                              replyTimeoutMs);
    settle();
    // A failed reply triggers no follow-up, so no second line appears within the settle time.
    QCOMPARE(m_log->lines().size(), 1);
    // The network layer may resend a request whose connection closed; nothing else goes out.
    for (const RecordedRequest& request : m_fixture->host().requests())
        QCOMPARE(request.path, path);
}

void TestApiClient::refusedConnectionReportsNetworkError()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().stop();
    m_client->requestStatus();
    // This exact text is expected for a stopped host, so it is compared without loose matching.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(), QStringList{"error Connection refused"},
                              replyTimeoutMs);
}

void TestApiClient::hangingHostTimesOut()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().setFault(QStringLiteral("/api/status"), StandInHost::Fault::NeverAnswer);
    QElapsedTimer elapsed;
    elapsed.start();
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {networkError}), QStringList{networkError},
                              15000);
    // The timeout error must not arrive before 9500 ms, and the wait allows up to 15000 ms.
    QVERIFY2(elapsed.elapsed() >= 9500, qPrintable(QString::number(elapsed.elapsed())));
}

void TestApiClient::pinDecidesTheConnection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<CertificateIdentity>("served");
    QTest::addColumn<QString>("signalLine");

    // The file holds first, then second. Serving first connects, serving second is refused.
    const QByteArray firstOfTwo = pemOf({m_first, m_second});
    QTest::newRow("first of two certificates") << firstOfTwo << m_first << "status *";
    QTest::newRow("second of two certificates") << firstOfTwo << m_second << networkError;
    QTest::newRow("another self-signed") << pemOf({m_first}) << m_second << networkError;
    // A name mismatch is ignored when the served certificate equals the pin, but the same
    // certificate is refused when a different one is pinned.
    QTest::newRow("issued for another host name")
        << pemOf({m_otherHostName}) << m_otherHostName << "status *";
    QTest::newRow("another one issued for another host name")
        << pemOf({m_first}) << m_otherHostName << networkError;
    // The expired certificate is refused although it is exactly the pinned one.
    QTest::newRow("expired") << pemOf({m_expired}) << m_expired << networkError;
    // Pinning a leaf from an untrusted private authority is refused, even with the authority in
    // the file.
    QTest::newRow("signed by a private authority")
        << pemOf({m_authoritySigned, m_authority}) << m_authoritySigned << networkError;
    // Files without a PEM certificate (DER, a lone key, or nothing) leave the client without a
    // pin. Calls then report waiting and never connect.
    QTest::newRow("DER file") << m_first.certificate.toDer() << m_first << waitingText;
    QTest::newRow("key only") << m_first.key.toPem() << m_first << waitingText;
    QTest::newRow("empty file") << QByteArray() << m_first << waitingText;
}

void TestApiClient::pinDecidesTheConnection()
{
    QFETCH(QByteArray, file);
    QFETCH(CertificateIdentity, served);
    QFETCH(QString, signalLine);

    // host().start with an identity writes no file, so the file written here is the client's only
    // pin.
    QVERIFY(HostFixture::writeFile(m_fixture->certificatePath(), file));
    QVERIFY(m_fixture->host().start(served));
    QVERIFY(m_fixture->provideCredentials());
    makeClient();
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {signalLine}), QStringList{signalLine},
                              replyTimeoutMs);
    // A refused handshake lets no request, and so no credentials, reach the host.
    QCOMPARE(m_fixture->host().requests().size(), signalLine.startsWith("status") ? 1 : 0);
}

void TestApiClient::trustedCertificateIsComparedWithThePin_data()
{
    QTest::addColumn<bool>("pinnedIsServed");
    QTest::newRow("pinned certificate") << true;
    QTest::newRow("other certificate") << false;
}

void TestApiClient::trustedCertificateIsComparedWithThePin()
{
    QFETCH(bool, pinnedIsServed);

    // The authority becomes trusted, so the handshake reports no error at all.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    // Restores the process-wide default configuration even when a check fails, so later tests
    // never inherit the trusted authority.
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(original); });
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(m_authority.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    // Pins either the served leaf or an unrelated certificate. With the authority trusted, only
    // the comparison with the pin decides.
    const CertificateIdentity pinned = pinnedIsServed ? m_authoritySigned : m_first;
    QVERIFY(HostFixture::writeFile(m_fixture->certificatePath(), pemOf({pinned})));
    QVERIFY(m_fixture->host().start(m_authoritySigned));
    QVERIFY(m_fixture->provideCredentials());
    makeClient();
    m_client->requestStatus();

    const QString expected = pinnedIsServed ? QStringLiteral("status *") : networkError;
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {expected}), QStringList{expected},
                              replyTimeoutMs);
    settle();
    // With a mismatched pin, not a single request reaches the host. Settling first makes sure none
    // arrives late.
    QCOMPARE(m_fixture->host().requests().size(), pinnedIsServed ? 1 : 0);
}

void TestApiClient::certificateFolderFollowsTheVariables_data()
{
    QTest::addColumn<QString>("configDirValue");
    QTest::addColumn<bool>("configDirSet");
    QTest::addColumn<QString>("hostFolder");

    // Paths relative to the fixture's folder; the local application data folder is its "appdata".
    QTest::newRow("redundant parts and trailing separator") << "/sub/..//./" << true << "";
    // An empty configuration folder variable is treated like an unset one: the client falls back
    // to a folder under the local application data path.
    QTest::newRow("empty variable falls back") << "" << true << "/appdata/Korvanta/Tessaline";
    QTest::newRow("unset variable falls back") << "" << false << "/appdata/Korvanta/Tessaline";
}

void TestApiClient::certificateFolderFollowsTheVariables()
{
    QFETCH(QString, configDirValue);
    QFETCH(bool, configDirSet);
    QFETCH(QString, hostFolder);

    const QString base = m_fixture->configDir();
    // The local application data variable points into the fixture folder for every row, so the
    // fallback stays private. The guard unsets it afterwards.
    qputenv("LOCALAPPDATA", QString(base + "/appdata").toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("LOCALAPPDATA"); });
    // There are three cases: unset, set but empty, or set to the fixture folder plus the row's
    // suffix. For example, base + "/sub/..//./" must resolve back to base itself.
    if (!configDirSet)
        qunsetenv("TESSALINE_CONFIG_DIR");
    else if (configDirValue.isEmpty())
        qputenv("TESSALINE_CONFIG_DIR", QByteArray());
    else
        qputenv("TESSALINE_CONFIG_DIR", QString(base + configDirValue).toUtf8());

    // The host starts with the folder the client is expected to use, so a status reply shows the
    // client resolved the same folder.
    QVERIFY(m_fixture->host().start(base + hostFolder));
    QVERIFY(m_fixture->provideCredentials());
    makeClient();
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {"status *"}), QStringList{"status *"},
                              replyTimeoutMs);
}

void TestApiClient::provisioningLoadsACertificateThatAppearsLater()
{
    makeClient();
    m_client->provisionCredentials();
    // With no host started there is no certificate file yet. Provisioning reports waiting
    // synchronously and stores no credentials.
    QCOMPARE(m_log->lines(), QStringList{waitingText});
    QVERIFY(!m_client->hasCredentials());

    QVERIFY(m_fixture->startHost());
    // Once the host has started, the same call loads the certificate and succeeds. The lines are
    // waiting, credentialsProvisioned, config and status, four in all, and the password post goes
    // out first.
    m_client->provisionCredentials();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().size(), 4, replyTimeoutMs);
    QCOMPARE(m_log->lines().at(1), QStringLiteral("credentialsProvisioned"));
    QCOMPARE(m_fixture->requestLines().first(), QStringLiteral("POST /api/password"));
}

void TestApiClient::storedRecordBuildsTheAuthorization_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("secret");

    QTest::newRow("plain") << "tester" << QByteArray("secret");
    // An empty user name still yields a header, built from ":secret".
    QTest::newRow("empty user name") << "" << QByteArray("secret");
    QTest::newRow("empty secret") << "tester" << QByteArray();
    // A secret with zero bytes inside is used as raw bytes, all six of them, not cut at the first
    // zero.
    QTest::newRow("UTF-16 secret") << "tester" << QByteArray("s\0e\0c\0", 6);
    // A non-ASCII user name is UTF-8 encoded before base64.
    QTest::newRow("non-ASCII user name") << QStringLiteral("J\u00f6rg") << QByteArray("secret");
}

void TestApiClient::storedRecordBuildsTheAuthorization()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, secret);

    QVERIFY(m_fixture->startHost());
    QVERIFY(m_fixture->storeRecord(user, secret));
    makeClient();
    QVERIFY(m_client->hasCredentials());
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->host().requests().size(), 1, replyTimeoutMs);
    // The expected value is built the same way: the UTF-8 user name, a colon, the raw secret
    // bytes, all base64-encoded.
    QCOMPARE(m_fixture->host().requests().first().header("Authorization"),
             "Basic " + (user.toUtf8() + ':' + secret).toBase64());
}

void TestApiClient::emptyTargetVariableUsesTheDefaultTarget()
{
    // The product's own target must never be written in a real keyring.
    if (!TestEnvironment::usesPrivateKeyring())
        QSKIP("writes the product's own credential target: runs only in the private keyring "
              "of tests/run_test.sh");
    // The default target must be empty at the start, so a successful request proves the client
    // read the record written here.
    const std::wstring defaultTarget = L"KorvantaTessaline/local-api";
    QVERIFY(!CredentialStore::read(defaultTarget));
    QVERIFY(CredentialStore::write(defaultTarget, {L"tester", "secret"}));
    // An empty target variable makes the client fall back to the default target.
    qputenv("TESSALINE_CREDENTIAL_TARGET", QByteArray());

    QVERIFY(m_fixture->startHost());
    makeClient();
    QVERIFY(m_client->hasCredentials());
    m_client->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->host().requests().size(), 1, replyTimeoutMs);
    QCOMPARE(m_fixture->host().requests().first().header("Authorization"), testerAuthorization);
}

void TestApiClient::provisioningStoresAndPostsANewPair()
{
    QVERIFY(m_fixture->startHost());
    makeClient();
    m_client->provisionCredentials();
    // The pair is stored before any reply arrives: hasCredentials is already true right after the
    // call.
    QVERIFY(m_client->hasCredentials());
    const QStringList expectedSignals{"credentialsProvisioned", "config {*", "status *"};
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), expectedSignals), expectedSignals,
                              replyTimeoutMs);
    QCOMPARE(m_fixture->requestLines(),
             QStringList({"POST /api/password", "GET /api/config", "GET /api/status"}));

    const RecordedRequest request = m_fixture->host().requests().first();
    const QJsonObject body = bodyObject(request);
    // QJsonObject returns its keys sorted, so this checks the exact set of five fields.
    QCOMPARE(body.keys(), QStringList({"confirmNewPassword", "currentPassword", "currentUsername",
                                       "newPassword", "newUsername"}));
    // The current user name and password go out empty.
    QCOMPARE(body.value("currentUsername"), QJsonValue(QString()));
    QCOMPARE(body.value("currentPassword"), QJsonValue(QString()));
    // The user name is fixed. The password must be 32 characters drawn from letters, digits, "_"
    // and "-", and the confirmation must repeat it.
    QCOMPARE(body.value("newUsername"), QJsonValue("kqkdrkmbm-jxgll"));
    const QString password = body.value("newPassword").toString();
    QVERIFY2(QRegularExpression("^[A-Za-z0-9_-]{32}$").match(password).hasMatch(),
             qPrintable(password));
    QCOMPARE(body.value("confirmNewPassword").toString(), password);
    const QByteArray pair = "kqkdrkmbm-jxgll:" + password.toLatin1();
    // The password post itself and every follow-up already authorize with the new pair.
    QCOMPARE(request.header("Authorization"), "Basic " + pair.toBase64());
    for (const RecordedRequest& followUp : m_fixture->host().requests())
        QCOMPARE(followUp.header("Authorization"), "Basic " + pair.toBase64());

    const std::optional<CredentialStore::Record> record =
        CredentialStore::read(m_fixture->credentialTarget().toStdWString());
    QVERIFY(record);
    QCOMPARE(QString::fromStdWString(record->userName), QStringLiteral("kqkdrkmbm-jxgll"));
    // The same pair is stored at the fixture's credential target, with the secret as Latin-1
    // bytes.
    QCOMPARE(QByteArray::fromStdString(record->secret), password.toLatin1());
}

void TestApiClient::secondProvisioningResendsTheSamePair()
{
    QVERIFY(m_fixture->startHost());
    makeClient();
    m_client->provisionCredentials();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().size(), 3, replyTimeoutMs);
    // The second call comes after the first one finished (three lines). It must send an identical
    // body and header, so the stored pair is reused, not regenerated.
    m_client->provisionCredentials();

    QTRY_COMPARE_WITH_TIMEOUT(
        requestsTo(m_fixture->host(), "POST", QStringLiteral("/api/password")).size(), 2,
        replyTimeoutMs);
    const QList<RecordedRequest> posts =
        requestsTo(m_fixture->host(), "POST", QStringLiteral("/api/password"));
    QCOMPARE(posts.at(1).body, posts.at(0).body);
    QCOMPARE(posts.at(1).header("Authorization"), posts.at(0).header("Authorization"));
    const std::optional<CredentialStore::Record> record =
        CredentialStore::read(m_fixture->credentialTarget().toStdWString());
    QVERIFY(record);
    QCOMPARE(QJsonValue(QString::fromStdString(record->secret)),
             bodyObject(posts.at(1)).value("newPassword"));
}

void TestApiClient::provisioningReplacesCredentialsReadAtStart()
{
    // The client starts with tester/secret. Provisioning still sends empty current fields and a
    // newly generated password, and it overwrites the stored record.
    QVERIFY(makeReadyClient());
    m_client->provisionCredentials();
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->host().requests().size(), 1, replyTimeoutMs);

    const QJsonObject body = bodyObject(m_fixture->host().requests().first());
    QCOMPARE(body.value("currentUsername"), QJsonValue(QString()));
    const QString password = body.value("newPassword").toString();
    QVERIFY(password != QStringLiteral("secret"));
    const std::optional<CredentialStore::Record> record =
        CredentialStore::read(m_fixture->credentialTarget().toStdWString());
    QVERIFY(record);
    QCOMPARE(QString::fromStdWString(record->userName), QStringLiteral("kqkdrkmbm-jxgll"));
    QCOMPARE(QString::fromStdString(record->secret), password);
}

void TestApiClient::provisioningAnswerFailures_data()
{
    QTest::addColumn<StandInHost::Fault>("fault");
    QTest::addColumn<bool>("latched");
    QTest::addColumn<QStringList>("signalLines");

    using Fault = StandInHost::Fault;
    // A 401 on the password post emits setupRequired, unless the latch has already fired; in that
    // case nothing at all is emitted.
    QTest::newRow("401") << Fault::Unauthorized << false << QStringList{"setupRequired"};
    QTest::newRow("401 while latched") << Fault::Unauthorized << true << QStringList{};
    QTest::newRow("500") << Fault::ServerError << false << QStringList{networkError};
    QTest::newRow("empty body") << Fault::EmptyBody << false << QStringList{invalidText};
    QTest::newRow("array") << Fault::JsonArray << false << QStringList{invalidText};
}

void TestApiClient::provisioningAnswerFailures()
{
    QFETCH(StandInHost::Fault, fault);
    QFETCH(bool, latched);
    QFETCH(QStringList, signalLines);

    QVERIFY(m_fixture->startHost());
    m_fixture->host().setFault(QStringLiteral("/api/password"), fault);
    makeClient();
    // A status call without credentials fires the latch. Clearing the log then removes its
    // setupRequired line.
    if (latched) {
        m_client->requestStatus();
        m_log->clear();
    }
    m_client->provisionCredentials();
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture->host().requests().size(), 1, replyTimeoutMs);
    settle();
    QCOMPARE(matched(m_log->lines(), signalLines), signalLines);
    // Exactly one request is made: a failed answer leads to no configuration or status read.
    QCOMPARE(m_fixture->requestLines(), QStringList{"POST /api/password"});
    // Nothing is rolled back: the new pair stays stored and in use.
    QVERIFY(m_client->hasCredentials());
    QVERIFY(CredentialStore::read(m_fixture->credentialTarget().toStdWString()));
}

void TestApiClient::configurationWriteBody_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QJsonObject>("changes");

    QTest::newRow("output name") << Operation([](ApiClient& c, StandInHost&) {
        c.setOutputName(QStringLiteral("HDMI-2"));
    }) << QJsonObject{{"output_name", "HDMI-2"}};
    // Even with no changes, the held configuration is written back, without its read-only keys.
    QTest::newRow("nothing to change") << Operation([](ApiClient& c, StandInHost&) {
        c.setWorkstationSettings(QString(), QString(), std::nullopt, {});
    }) << QJsonObject{};
    // The audio flag maps to "enabled" or "disabled". An empty name or output means leave that key
    // unchanged.
    QTest::newRow("name and audio off") << Operation([](ApiClient& c, StandInHost&) {
        c.setWorkstationSettings(QStringLiteral("Desk 4"), QString(), false, {});
    }) << QJsonObject{{"tessaline_name", "Desk 4"}, {"stream_audio", "disabled"}};
    QTest::newRow("audio on") << Operation([](ApiClient& c, StandInHost&) {
        c.setWorkstationSettings(QString(), QString(), true, {});
    }) << QJsonObject{{"stream_audio", "enabled"}};
    // Extra keys are applied after the named arguments, so "Other" overrides "Desk 4" for the name
    // key. New keys such as max_bitrate are added.
    QTest::newRow("extra wins over the name") << Operation([](ApiClient& c, StandInHost&) {
        c.setWorkstationSettings(QStringLiteral("Desk 4"), QStringLiteral("HDMI-2"), std::nullopt,
                                 {{"tessaline_name", "Other"}, {"max_bitrate", 5000}});
    })
                                              << QJsonObject{{"tessaline_name", "Other"},
                                                             {"output_name", "HDMI-2"},
                                                             {"max_bitrate", 5000}};
    // status is removed from the held configuration, but an extra entry can still put it back.
    QTest::newRow("extra puts a removed key back") << Operation([](ApiClient& c, StandInHost&) {
        c.setWorkstationSettings(QString(), QString(), std::nullopt, {{"status", "custom"}});
    }) << QJsonObject{{"status", "custom"}};
}

void TestApiClient::configurationWriteBody()
{
    QFETCH(Operation, operation);
    QFETCH(QJsonObject, changes);

    QVERIFY(makeReadyClient());
    // The host adds status, platform and version to its configuration on its own, as the next
    // check confirms.
    m_fixture->host().setConfig({{"tessaline_name", "Old"},
                                 {"output_name", "HDMI-1"},
                                 {"stream_audio", "enabled"},
                                 {"encoder", "nvenc"}});
    QJsonObject expected = m_fixture->host().config();
    QVERIFY(expected.contains("status") && expected.contains("platform") &&
            expected.contains("version"));
    QVERIFY(holdConfiguration());
    // The expected body is the held configuration without those three keys, overlaid with the
    // row's changes. Sorted JSON keys make a byte comparison possible.
    for (const char* key : {"status", "platform", "version"})
        expected.remove(key);
    for (auto change = changes.constBegin(); change != changes.constEnd(); ++change)
        expected.insert(change.key(), change.value());

    operation(*m_client, m_fixture->host());
    const QStringList expectedSignals{"success Settings saved.", "config {*"};
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), expectedSignals), expectedSignals,
                              replyTimeoutMs);
    // A write posts the configuration, then reads it again.
    QCOMPARE(m_fixture->requestLines(), QStringList({"POST /api/config", "GET /api/config"}));
    const RecordedRequest write = m_fixture->host().requests().first();
    QCOMPARE(write.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(write.body, QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

void TestApiClient::changesParkedBeforeTheConfigurationAreMerged()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().setConfig({{"tessaline_name", "Old"}, {"keyboard", "enabled"}});

    // Both calls come before any configuration is held, so they are parked and merged. The later
    // HDMI-2 beats the earlier extra DP-1, and the later keyboard "enabled" beats "disabled". The
    // name and audio from the first call survive.
    m_client->setWorkstationSettings(
        QStringLiteral("Desk 4"), QString(), true,
        {{"encoder", "nvenc"}, {"keyboard", "disabled"}, {"output_name", "DP-1"}});
    m_client->setWorkstationSettings(QString(), QStringLiteral("HDMI-2"), std::nullopt,
                                     {{"keyboard", "enabled"}});

    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().count("success Settings saved."), 1, replyTimeoutMs);
    settle();
    const QList<RecordedRequest> writes =
        requestsTo(m_fixture->host(), "POST", QStringLiteral("/api/config"));
    // The two parked changes produce a single write.
    QCOMPARE(writes.size(), 1);
    // One request for each parked call, and the one that follows the write.
    QCOMPARE(requestsTo(m_fixture->host(), "GET", QStringLiteral("/api/config")).size(), 3);
    const QJsonObject body = bodyObject(writes.first());
    QCOMPARE(body.value("tessaline_name"), QJsonValue("Desk 4"));
    QCOMPARE(body.value("output_name"), QJsonValue("HDMI-2"));
    QCOMPARE(body.value("stream_audio"), QJsonValue("enabled"));
    QCOMPARE(body.value("encoder"), QJsonValue("nvenc"));
    QCOMPARE(body.value("keyboard"), QJsonValue("enabled"));
}

void TestApiClient::changeDuringAWriteIsReplayedFromTheFollowingConfiguration()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().setConfig({{"tessaline_name", "Old"}, {"output_name", "HDMI-1"}});
    QVERIFY(holdConfiguration());

    // The output change arrives while the first write is in flight. It is replayed from the
    // configuration read after that write, so the second post keeps "New" and adds HDMI-2.
    m_client->setWorkstationSettings(QStringLiteral("New"), QString(), std::nullopt, {});
    m_client->setOutputName(QStringLiteral("HDMI-2"));

    const QStringList expectedSignals{"success Settings saved.", "config {*",
                                      "success Settings saved.", "config {*"};
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), expectedSignals), expectedSignals,
                              replyTimeoutMs);
    settle();
    QCOMPARE(m_fixture->requestLines(), QStringList({"POST /api/config", "GET /api/config",
                                                     "POST /api/config", "GET /api/config"}));
    // Index 2 is the second POST, between the two reads.
    const QJsonObject second = bodyObject(m_fixture->host().requests().at(2));
    QCOMPARE(second.value("tessaline_name"), QJsonValue("New"));
    QCOMPARE(second.value("output_name"), QJsonValue("HDMI-2"));
    QCOMPARE(m_fixture->host().config().value("tessaline_name"), QJsonValue("New"));
}

void TestApiClient::changeDuringAFailedWriteIsReplayedFromTheHeldConfiguration()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().setConfig({{"tessaline_name", "Old"}, {"output_name", "HDMI-1"}});
    QVERIFY(holdConfiguration());
    // From here every request to that path fails, reads as well as writes.
    m_fixture->host().setFault(QStringLiteral("/api/config"), StandInHost::Fault::ServerError);

    // The first write fails, and the change made during it is replayed from the configuration held
    // before the write. The second post therefore carries "Old" with HDMI-2, with no read in
    // between.
    m_client->setWorkstationSettings(QStringLiteral("New"), QString(), std::nullopt, {});
    m_client->setOutputName(QStringLiteral("HDMI-2"));

    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {networkError, networkError}),
                              QStringList({networkError, networkError}), replyTimeoutMs);
    settle();
    QCOMPARE(m_fixture->requestLines(), QStringList({"POST /api/config", "POST /api/config"}));
    const QJsonObject second = bodyObject(m_fixture->host().requests().at(1));
    QCOMPARE(second.value("tessaline_name"), QJsonValue("Old"));
    QCOMPARE(second.value("output_name"), QJsonValue("HDMI-2"));
}

void TestApiClient::changeAfterAWriteWaitsForTheFollowingConfiguration()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().setConfig({{"tessaline_name", "Old"}, {"output_name", "HDMI-1"}});
    QVERIFY(holdConfiguration());

    // The change comes while the client reports the first write as saved.
    connect(
        m_client.get(), &ApiClient::actionSucceeded, m_client.get(),
        [this] { m_client->setOutputName(QStringLiteral("HDMI-2")); }, Qt::SingleShotConnection);
    // The single-shot connection calls setOutputName from inside the first success signal. That
    // change waits for the read after the write, then produces a second post that keeps "New".
    m_client->setWorkstationSettings(QStringLiteral("New"), QString(), std::nullopt, {});

    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().count("success Settings saved."), 2, replyTimeoutMs);
    const QList<RecordedRequest> writes =
        requestsTo(m_fixture->host(), "POST", QStringLiteral("/api/config"));
    QCOMPARE(writes.size(), 2);
    QCOMPARE(bodyObject(writes.at(1)).value("tessaline_name"), QJsonValue("New"));
    QCOMPARE(m_fixture->host().config().value("tessaline_name"), QJsonValue("New"));
    QCOMPARE(m_fixture->host().config().value("output_name"), QJsonValue("HDMI-2"));
}

void TestApiClient::emptyConfigurationKeepsTheChangeParkedWithoutARequestLoop()
{
    QVERIFY(makeReadyClient());
    // An empty configuration object does not count as held. The parked change is neither written
    // nor does it trigger repeated reads: one GET remains after settling.
    m_fixture->host().setRawReply(QStringLiteral("/api/config"), "{}");
    m_client->setOutputName(QStringLiteral("HDMI-2"));
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines(), QStringList{"config {}"}, replyTimeoutMs);
    settle();
    QCOMPARE(m_fixture->requestLines(), QStringList{"GET /api/config"});

    m_fixture->host().setRawReply(QStringLiteral("/api/config"), QByteArray());
    // Once the raw reply is replaced, an explicit read lets the parked change be written, once,
    // with HDMI-2.
    m_client->requestConfig();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().count("success Settings saved."), 1, replyTimeoutMs);
    const QList<RecordedRequest> writes =
        requestsTo(m_fixture->host(), "POST", QStringLiteral("/api/config"));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(bodyObject(writes.first()).value("output_name"), QJsonValue("HDMI-2"));
}

void TestApiClient::failedConfigurationRequestKeepsTheChangeParked()
{
    QVERIFY(makeReadyClient());
    m_fixture->host().setFault(QStringLiteral("/api/config"), StandInHost::Fault::ServerError);
    m_client->setOutputName(QStringLiteral("HDMI-2"));
    QTRY_COMPARE_WITH_TIMEOUT(matched(m_log->lines(), {networkError}), QStringList{networkError},
                              replyTimeoutMs);

    // Fault::None lifts the fault. The change stays parked through the failed read and is written
    // on the next successful one.
    m_fixture->host().setFault(QStringLiteral("/api/config"), StandInHost::Fault::None);
    m_client->requestConfig();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().count("success Settings saved."), 1, replyTimeoutMs);
    QCOMPARE(m_fixture->host().config().value("output_name"), QJsonValue("HDMI-2"));
}

void TestApiClient::changeWithoutCredentialsIsDropped()
{
    QVERIFY(m_fixture->startHost());
    makeClient();
    m_client->setOutputName(QStringLiteral("HDMI-2"));
    // Without credentials the change is answered with setupRequired and is not kept. After
    // provisioning, only the password post, the config read and the status read follow, with no
    // write.
    QCOMPARE(m_log->lines(), QStringList{"setupRequired"});

    m_client->provisionCredentials();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().size(), 4, replyTimeoutMs);
    settle();
    QCOMPARE(m_fixture->requestLines(),
             QStringList({"POST /api/password", "GET /api/config", "GET /api/status"}));
}

// Runs the tests with a non-GUI application object. The moc include that follows is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"

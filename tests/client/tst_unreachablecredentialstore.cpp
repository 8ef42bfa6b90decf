// Runs without a reachable Secret Service: every read and write of the
// credential store fails, as a failing Credential Manager does on Windows.
#include "apiclient.h"
#include "credentialstore.h"
#include "hostfixture.h"
#include "signallog.h"

#include <QtTest>

class TestUnreachableCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeFailsFast();
    void provisioningReportsTheStoreAndSendsNothing();
};

void TestUnreachableCredentialStore::initTestCase()
{
    // No keyring at all, however the program is started. Set before the store
    // first connects: its session bus is kept for the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
}

void TestUnreachableCredentialStore::storeFailsFast()
{
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!CredentialStore::write(L"KorvantaTessaline/unreachable", {L"user", "secret"}));
    QVERIFY(!CredentialStore::read(L"KorvantaTessaline/unreachable"));
    QVERIFY(elapsed.elapsed() < 5000);
}

void TestUnreachableCredentialStore::provisioningReportsTheStoreAndSendsNothing()
{
    HostFixture fixture;
    QVERIFY(fixture.startHost());
    ApiClient client;
    SignalLog log(client);
    QVERIFY(!client.hasCredentials());

    const QString storeError =
        QStringLiteral("error Could not store the local service credentials.");
    client.provisionCredentials();
    client.provisionCredentials();
    QCOMPARE(log.lines(), QStringList({storeError, storeError}));
    QVERIFY(!client.hasCredentials());
    QTest::qWait(300);
    QVERIFY(fixture.host().requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestUnreachableCredentialStore)
#include "tst_unreachablecredentialstore.moc"

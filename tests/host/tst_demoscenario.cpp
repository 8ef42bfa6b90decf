#include "apitestclient.h"
#include "certificatefactory.h"
#include "credentialfile.h"
#include "demoscenario.h"
#include "standinhost.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray User = "demo-user";
const QByteArray Password = "demo-password";

bool pending(const StandInHost& host)
{
    return host.pendingConnect().value("pending").toBool();
}

} // namespace

class TestDemoScenario : public QObject
{
    Q_OBJECT

private slots:
    void devicesAskOnceTheSetupCompleted();
    void devicesAskSoonAfterStartWhenThePairWasKept();
};

// The wizard registers the pair when it opens and writes the name on Finish;
// a request made in between would expire unseen behind the wizard.
void TestDemoScenario::devicesAskOnceTheSetupCompleted()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CertificateIdentity identity =
        CertificateFactory::selfSigned("Demo test", now.addDays(-1), now.addDays(1));
    StandInHost host;
    QVERIFY(host.start(identity));
    DemoScenario demo(host);
    demo.start();
    ApiTestClient client(identity.certificate);
    client.setCredentials(User, Password);

    const QJsonObject registration{{"currentUsername", ""},
                                   {"currentPassword", ""},
                                   {"newUsername", QString(User)},
                                   {"newPassword", QString(Password)},
                                   {"confirmNewPassword", QString(Password)}};
    QCOMPARE(client.post("/api/password", registration).status, 200);
    QCOMPARE(client.get("/api/status").status, 200);
    // Past the delay of the first request.
    QTest::qWait(5000);
    QVERIFY(!pending(host));

    QCOMPARE(client.post("/api/config", QJsonObject{{"tessaline_name", "Scanner PC"}}).status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(pending(host), 10000);
    const QJsonObject request = client.get("/api/pending-connect").json();
    QCOMPARE(request["name"].toString(), "Ward 3 tablet");
    QVERIFY(request["expiresIn"].toInt() > 20);
}

// A workstation set up in an earlier run shows no wizard, so nothing else would start the demo.
void TestDemoScenario::devicesAskSoonAfterStartWhenThePairWasKept()
{
    QTemporaryDir configDir;
    QVERIFY(CredentialFile(configDir.path()).save(HostCredentials(User, Password)));
    StandInHost host;
    QVERIFY(host.start(configDir.path()));
    DemoScenario demo(host);

    demo.start();

    QVERIFY(!pending(host));
    QTRY_VERIFY_WITH_TIMEOUT(pending(host), 10000);
    QCOMPARE(host.pendingConnect()["name"].toString(), "Ward 3 tablet");
}

QTEST_GUILESS_MAIN(TestDemoScenario)
#include "tst_demoscenario.moc"

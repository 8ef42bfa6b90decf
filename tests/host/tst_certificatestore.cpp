/*
 * Tests CertificateStore::loadOrCreate in temporary folders: first use writes a private key and a
 * certificate under credentials, a second call returns the same identity, each kind of damage to
 * the kept files leads to a new identity that is also written back to disk, and a config path that
 * is a regular file makes the call fail.
 */
#include "certificatefactory.h"
#include "certificatestore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which the later comparisons then fail on.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // QVERIFY and QCOMPARE return only from this helper, so a failed write is recorded while the
    // calling test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

} // namespace

class TestCertificateStore : public QObject
{
    Q_OBJECT

private slots:
    void writesKeyAndCertificateOnFirstUse();
    void reusesTheKeptIdentity();
    void replacesAnUnusableIdentity_data();
    void replacesAnUnusableIdentity();
    void failsWhenTheFolderCannotBeMade();
};

void TestCertificateStore::writesKeyAndCertificateOnFirstUse()
{
    QTemporaryDir configDir;
    // The path holds a nested/.. step; certificatePath must come back with it removed.
    const CertificateStore store(configDir.path() + "/nested/../config");

    const std::optional<CertificateIdentity> identity = store.loadOrCreate();

    QVERIFY(identity);
    QCOMPARE(store.certificatePath(), configDir.path() + "/config/credentials/cacert.pem");
    const QList<QSslCertificate> inFile =
        QSslCertificate::fromData(readFile(store.certificatePath()), QSsl::Pem);
    QCOMPARE(inFile.size(), 1);
    QCOMPARE(inFile.first(), identity->certificate);
    QCOMPARE(QSslKey(readFile(store.keyPath()), QSsl::Rsa), identity->key);
    // Only its owner may read the key: no group or other bits.
    QCOMPARE(QFile::permissions(store.keyPath()) & 0x0fff, QFile::ReadUser | QFile::WriteUser);
    // The created certificate must stay valid for more than a year.
    QVERIFY(identity->certificate.expiryDate() > QDateTime::currentDateTimeUtc().addYears(1));
}

void TestCertificateStore::reusesTheKeptIdentity()
{
    QTemporaryDir configDir;
    const CertificateStore store(configDir.path());
    const std::optional<CertificateIdentity> first = store.loadOrCreate();
    QVERIFY(first);

    const std::optional<CertificateIdentity> second = store.loadOrCreate();

    QVERIFY(second);
    QCOMPARE(second->certificate, first->certificate);
    QCOMPARE(second->key, first->key);
}

void TestCertificateStore::replacesAnUnusableIdentity_data()
{
    QTest::addColumn<QString>("damage");

    QTest::newRow("certificate missing") << "certificate missing";
    QTest::newRow("key missing") << "key missing";
    QTest::newRow("key of another certificate") << "foreign key";
    QTest::newRow("certificate expired") << "expired";
    QTest::newRow("certificate not PEM") << "garbage";
}

void TestCertificateStore::replacesAnUnusableIdentity()
{
    QFETCH(QString, damage);
    QTemporaryDir configDir;
    const CertificateStore store(configDir.path());
    const std::optional<CertificateIdentity> original = store.loadOrCreate();
    QVERIFY(original);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const CertificateIdentity other =
        CertificateFactory::selfSigned("Other", now.addDays(-2), now.addDays(-1));
    // Each row damages the kept files in one way; other is already expired and has its own key, so
    // it serves both as the foreign key and as the expired certificate.
    if (damage == "certificate missing")
        QVERIFY(QFile::remove(store.certificatePath()));
    else if (damage == "key missing")
        QVERIFY(QFile::remove(store.keyPath()));
    else if (damage == "foreign key")
        writeFile(store.keyPath(), other.key.toPem());
    else if (damage == "expired")
        writeFile(store.certificatePath(), other.certificate.toPem());
    else
        writeFile(store.certificatePath(), "not a certificate");

    const std::optional<CertificateIdentity> replacement = store.loadOrCreate();

    QVERIFY(replacement);
    // A certificate differing from the original shows the identity was made anew.
    QVERIFY(replacement->certificate != original->certificate);
    QVERIFY(CertificateFactory::isKeyPair(*replacement));
    // The files must hold the replacement, so the next load reuses it.
    QCOMPARE(QSslCertificate::fromData(readFile(store.certificatePath()), QSsl::Pem).value(0),
             replacement->certificate);
    QCOMPARE(QSslKey(readFile(store.keyPath()), QSsl::Rsa), replacement->key);
}

void TestCertificateStore::failsWhenTheFolderCannotBeMade()
{
    QTemporaryDir configDir;
    const QString file = configDir.filePath("a-file");
    // A regular file at the config path blocks making the folder beneath it, so loadOrCreate must
    // return an empty optional.
    writeFile(file, "in the way");

    QVERIFY(!CertificateStore(file).loadOrCreate());
}

QTEST_GUILESS_MAIN(TestCertificateStore)
#include "tst_certificatestore.moc"

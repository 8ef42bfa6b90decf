/*
 * Qt Test cases that check CredentialStore::read and CredentialStore::write against a live
 * keyring. Before each test function, and before each data row, init raises m_testNumber, so
 * target() names a fresh record each time. Together the cases cover a missing record, faithful
 * round trips of user names and secret bytes, replacement on rewrite, a failed write leaving the
 * earlier record, and separate targets. Two cases depend on NoDefaultCollection, whose isInEffect
 * result decides whether the test expects writes to fail.
 */
#include "credentialstore.h"
#include "nodefaultcollection.h"

#include <QCoreApplication>
#include <QtTest>

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingRecordReadsAsNothing();
    void roundTripKeepsUserNameAndSecretBytes_data();
    void roundTripKeepsUserNameAndSecretBytes();
    void writeReplacesTheRecordOfTheTarget();
    void failedWriteKeepsTheRecord();
    void defaultStaysOutsideThePrivateKeyring();
    void targetsKeepSeparateRecords();

private:
    std::wstring target(int index = 0) const;

    // Read by target(). Qt calls init() before every data row, so the rows of the round-trip test
    // each get their own number.
    int m_testNumber = 0;
};

void TestCredentialStore::init()
{
    ++m_testNumber;
}

// A target of each test's own, so that runs never see each other's records.
std::wstring TestCredentialStore::target(int index) const
{
    // Process id, test number and index keep names apart across runs and tests. For example, pid
    // 4242, third run, index 1 gives "KorvantaTessaline/store-test-4242-3-1".
    return QStringLiteral("KorvantaTessaline/store-test-%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(m_testNumber)
        .arg(index)
        .toStdWString();
}

void TestCredentialStore::missingRecordReadsAsNothing()
{
    QVERIFY(!CredentialStore::read(target()));
}

void TestCredentialStore::roundTripKeepsUserNameAndSecretBytes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("secret");

    QTest::newRow("provisioned pair")
        << "kqkdrkmbm-jxgll" << QByteArray("Zm9vYmFyYmF6cXV4X3Rlc3QtcGFzc3dvcmQ");
    QTest::newRow("empty user name") << "" << QByteArray("secret");
    QTest::newRow("empty secret") << "tester" << QByteArray();
    // The explicit length 6 keeps the embedded zero bytes. Without it the constructor would stop
    // at the first NUL and leave only "p".
    QTest::newRow("UTF-16 secret with zero bytes") << "tester" << QByteArray("p\0w\0\xe9\0", 6);
    QTest::newRow("non-ASCII user name") << QStringLiteral("J\u00f6rg \u4e2d") << QByteArray("x");
}

void TestCredentialStore::roundTripKeepsUserNameAndSecretBytes()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, secret);

    // toStdString copies by size, so zero bytes reach the store. The record is then read back
    // rather than trusted from the write's result.
    QVERIFY(CredentialStore::write(target(), {user.toStdWString(), secret.toStdString()}));
    const std::optional<CredentialStore::Record> record = CredentialStore::read(target());
    QVERIFY(record);
    QCOMPARE(QString::fromStdWString(record->userName), user);
    QCOMPARE(QByteArray::fromStdString(record->secret), secret);
}

void TestCredentialStore::writeReplacesTheRecordOfTheTarget()
{
    QVERIFY(CredentialStore::write(target(), {L"first", "first-secret"}));
    QVERIFY(CredentialStore::write(target(), {L"second", "second-secret"}));

    const std::optional<CredentialStore::Record> record = CredentialStore::read(target());
    QVERIFY(record);
    QCOMPARE(record->userName, std::wstring(L"second"));
    QCOMPARE(record->secret, std::string("second-secret"));
}

void TestCredentialStore::failedWriteKeepsTheRecord()
{
    QVERIFY(CredentialStore::write(target(), {L"first", "first-secret"}));
    {
        // The inner block ends the guard's life before the read below, so the read runs without
        // it. The read must still find the first record.
        const NoDefaultCollection noDefault;
        QVERIFY(noDefault.isInEffect());
        QVERIFY(!CredentialStore::write(target(), {L"second", "second-secret"}));
    }

    const std::optional<CredentialStore::Record> record = CredentialStore::read(target());
    QVERIFY(record);
    QCOMPARE(record->userName, std::wstring(L"first"));
    QCOMPARE(record->secret, std::string("first-secret"));
}

void TestCredentialStore::defaultStaysOutsideThePrivateKeyring()
{
    // As on a bus that is not the test environment's: a user's keyring, say.
    const QByteArray privateBus = qgetenv("TESSALINE_PRIVATE_KEYRING");
    // Restores the earlier value on every exit, including a failed QVERIFY that returns early.
    const auto restore = qScopeGuard([&] { qputenv("TESSALINE_PRIVATE_KEYRING", privateBus); });
    qputenv("TESSALINE_PRIVATE_KEYRING", "unix:path=/elsewhere/bus");

    const NoDefaultCollection noDefault;
    // With the variable pointing at another bus, the guard must report that it is not in effect,
    // and an ordinary write must succeed.
    QVERIFY(!noDefault.isInEffect());
    QVERIFY(CredentialStore::write(target(), {L"user", "secret"}));
}

void TestCredentialStore::targetsKeepSeparateRecords()
{
    QVERIFY(CredentialStore::write(target(1), {L"one", "secret-one"}));
    QVERIFY(CredentialStore::write(target(2), {L"two", "secret-two"}));

    QCOMPARE(CredentialStore::read(target(1))->secret, std::string("secret-one"));
    QCOMPARE(CredentialStore::read(target(2))->secret, std::string("secret-two"));
    // Index 3 is never written, so its read must come back empty even after two neighbouring
    // writes.
    QVERIFY(!CredentialStore::read(target(3)));
}

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"

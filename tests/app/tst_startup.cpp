/*
 * Checks that a start-up probe chooses its translation from LANG. Each row runs STARTUP_PROBE with
 * LC_* and LANGUAGE removed and LANG set, then reads two lines from its standard output: whether a
 * translation was installed, and a sample message in Turkish or English. Extra arguments point the
 * probe at a missing or damaged translation file, and either must leave English in place.
 */
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// The language is decided from the system locale, which a process reads from
// its environment once, so every case runs the start-up in a fresh process.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void translationFollowsSystemLanguage_data();
    void translationFollowsSystemLanguage();

private:
    QTemporaryDir m_dir;
    QString m_damagedFile;
};

void TestStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A plain-text file that is not a valid translation, used by the damaged-file row.
    m_damagedFile = m_dir.filePath(QStringLiteral("damaged.qm"));
    QFile file(m_damagedFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("not a translation file") > 0);
}

void TestStartup::translationFollowsSystemLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("probeArguments");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("text");

    // No arguments, so the probe uses its built-in translation.
    const QStringList builtIn;
    const QStringList missing = {m_dir.filePath(QStringLiteral("absent.qm"))};
    const QStringList damaged = {m_damagedFile};
    const QString turkish = QStringLiteral("Ayarlar kaydedildi.");
    const QString english = QStringLiteral("Settings saved.");

    QTest::newRow("Turkish, Turkey") << QStringLiteral("tr_TR.UTF-8") << builtIn << true << turkish;
    QTest::newRow("Turkish, Cyprus") << QStringLiteral("tr_CY.UTF-8") << builtIn << true << turkish;
    // The language alone, with no territory, is enough to choose Turkish.
    QTest::newRow("Turkish, no territory") << QStringLiteral("tr") << builtIn << true << turkish;
    // Every language other than Turkish, the C locale included, installs nothing and stays in
    // English.
    QTest::newRow("English") << QStringLiteral("en_US.UTF-8") << builtIn << false << english;
    QTest::newRow("German") << QStringLiteral("de_DE.UTF-8") << builtIn << false << english;
    QTest::newRow("C locale") << QStringLiteral("C") << builtIn << false << english;
    QTest::newRow("Turkish, file missing")
        << QStringLiteral("tr_TR.UTF-8") << missing << false << english;
    QTest::newRow("Turkish, file damaged")
        << QStringLiteral("tr_TR.UTF-8") << damaged << false << english;
}

void TestStartup::translationFollowsSystemLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, probeArguments);
    QFETCH(bool, installed);
    QFETCH(QString, text);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_* variables and LANGUAGE can override LANG in locale lookup, so they are removed to let
    // LANG decide alone.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANGUAGE")) {
            environment.remove(name);
        }
    }
    environment.insert(QStringLiteral("LANG"), locale);

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(STARTUP_PROBE), probeArguments);
    // waitForFinished uses its default 30 second timeout.
    QVERIFY(probe.waitForFinished());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    // value() yields an empty string for a missing line, so short output fails the comparison
    // instead of reading past the list.
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.value(0),
             installed ? QStringLiteral("installed") : QStringLiteral("not installed"));
    QCOMPARE(lines.value(1), text);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

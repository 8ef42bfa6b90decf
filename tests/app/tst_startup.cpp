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
    void translationFollowsSystemLanguage_data();
    void translationFollowsSystemLanguage();

private:
    QString translationFile(const QString& kind) const;

    QTemporaryDir m_dir;
};

QString TestStartup::translationFile(const QString& kind) const
{
    if (kind == QLatin1String("missing")) {
        return m_dir.filePath(QStringLiteral("absent.qm"));
    }
    if (kind == QLatin1String("damaged")) {
        const QString path = m_dir.filePath(QStringLiteral("damaged.qm"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a translation file") < 0) {
            return {};
        }
        return path;
    }
    return {};
}

void TestStartup::translationFollowsSystemLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("text");

    const QString turkish = QStringLiteral("Ayarlar kaydedildi.");
    const QString english = QStringLiteral("Settings saved.");
    QTest::newRow("Turkish, Turkey") << "tr_TR.UTF-8"
                                     << "resource" << true << turkish;
    QTest::newRow("Turkish, Cyprus") << "tr_CY.UTF-8"
                                     << "resource" << true << turkish;
    QTest::newRow("Turkish, no territory") << "tr"
                                           << "resource" << true << turkish;
    QTest::newRow("English") << "en_US.UTF-8"
                             << "resource" << false << english;
    QTest::newRow("German") << "de_DE.UTF-8"
                            << "resource" << false << english;
    QTest::newRow("C locale") << "C"
                              << "resource" << false << english;
    QTest::newRow("Turkish, file missing") << "tr_TR.UTF-8"
                                           << "missing" << false << english;
    QTest::newRow("Turkish, file damaged") << "tr_TR.UTF-8"
                                           << "damaged" << false << english;
}

void TestStartup::translationFollowsSystemLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, translation);
    QFETCH(bool, installed);
    QFETCH(QString, text);
    QVERIFY(m_dir.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANGUAGE")) {
            environment.remove(name);
        }
    }
    environment.insert(QStringLiteral("LANG"), locale);

    QStringList arguments;
    if (translation != QLatin1String("resource")) {
        const QString file = translationFile(translation);
        QVERIFY(!file.isEmpty());
        arguments << file;
    }

    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(STARTUP_PROBE), arguments);
    QVERIFY(probe.waitForFinished());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.value(0),
             installed ? QStringLiteral("installed") : QStringLiteral("not installed"));
    QCOMPARE(lines.value(1), text);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

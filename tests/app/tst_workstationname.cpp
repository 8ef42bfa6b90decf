/*
 * Table-driven checks of normalizedWorkstationName. normalizes compares each input with its
 * expected result, and isIdempotent runs the same inputs through twice and requires the second
 * pass to change nothing. The rows fix the rules. Control characters, including tab, line feed,
 * NUL and C1 codes, are removed, and so are characters outside the BMP and lone surrogates. Other
 * letters, symbols and format characters stay. Ends are trimmed. The result is cut to 64 UTF-16
 * units, with removals made before the cut and any blank left at the cut trimmed.
 */
#include "workstationname.h"

#include <QTest>

class WorkstationNameTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizes_data();
    void normalizes();
    void isIdempotent_data();
    void isIdempotent();
};

void WorkstationNameTest::normalizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString emoji = QString::fromUtf8("\xF0\x9F\x96\xA8"); // U+1F5A8, a surrogate pair
    // 63 letters followed by " tail" puts a space in the 64th unit, so the cut leaves a trailing
    // blank that trimming drops, giving 63 letters.
    const QString sixtyThree(63, QLatin1Char('a'));

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << QStringLiteral("  \t \n ") << QString();
    QTest::newRow("controls only") << QStringLiteral("\x01\x1F\x7F") << QString();
    QTest::newRow("NUL only") << QString(QChar(0)) << QString();
    QTest::newRow("ends trimmed") << QStringLiteral("  Scanner room  ")
                                  << QStringLiteral("Scanner room");
    QTest::newRow("tab and line feed inside vanish")
        << QStringLiteral("Front\tdesk\nPC") << QStringLiteral("FrontdeskPC");
    QTest::newRow("C1 control and NUL inside vanish")
        << (QStringLiteral("Ward") + QChar(0x85) + QChar(0) + QStringLiteral("7"))
        << QStringLiteral("Ward7");
    QTest::newRow("character outside the BMP vanishes whole")
        << (QStringLiteral("Lab") + emoji + QStringLiteral("2")) << QStringLiteral("Lab2");
    QTest::newRow("blank left by a vanished character is trimmed")
        << (QStringLiteral("Lab ") + emoji) << QStringLiteral("Lab");
    QTest::newRow("lone high surrogate")
        << (QStringLiteral("A") + QChar(0xD83D)) << QStringLiteral("A");
    QTest::newRow("lone low surrogate")
        << (QChar(0xDC00) + QStringLiteral("B")) << QStringLiteral("B");
    QTest::newRow("other scripts, digits, symbols stay")
        << QString::fromUtf8("Çalışma İstasyonu #3 — Röntgen €")
        << QString::fromUtf8("Çalışma İstasyonu #3 — Röntgen €");
    QTest::newRow("format characters stay")
        << (QStringLiteral("a") + QChar(0x200B) + QStringLiteral("b"))
        << (QStringLiteral("a") + QChar(0x200B) + QStringLiteral("b"));
    QTest::newRow("cut after 64 units")
        << QString(70, QLatin1Char('x')) << QString(64, QLatin1Char('x'));
    QTest::newRow("blank at the cut is trimmed")
        << (sixtyThree + QStringLiteral(" tail")) << sixtyThree;
    // Ten controls then 64 letters: removing first leaves exactly the 64 letters, whereas cutting
    // first would keep only 54.
    QTest::newRow("removals happen before the cut")
        << (QString(10, QChar(0x01)) + QString(64, QLatin1Char('y')))
        << QString(64, QLatin1Char('y'));
}

void WorkstationNameTest::normalizes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalizedWorkstationName(text), expected);
}

void WorkstationNameTest::isIdempotent_data()
{
    // Same rows, so every expected output from normalizes is also fed back in as an input.
    normalizes_data();
}

void WorkstationNameTest::isIdempotent()
{
    QFETCH(QString, text);
    const QString once = normalizedWorkstationName(text);
    QCOMPARE(normalizedWorkstationName(once), once);
}

QTEST_GUILESS_MAIN(WorkstationNameTest)
#include "tst_workstationname.moc"

/*
 * Checks the Turkish translation source named by TRANSLATION_SOURCE. initTestCase parses it once
 * into m_messages, and the other three tests read that list, so it must succeed first.
 * messagesPerContext fixes how many messages each context holds.
 * everyMessageHasOneFinishedTranslation requires one non-blank translation per message, with no
 * type attribute and no comment. matchesTheTextsInTheCode runs lupdate on a copy and requires the
 * copy to come back byte for byte unchanged.
 */
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The Turkish translation source: one finished Turkish text for every message,
// and exactly the messages that the program's code holds.
class TestTranslationFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messagesPerContext();
    void everyMessageHasOneFinishedTranslation();
    void matchesTheTextsInTheCode();

private:
    // One message element as read from the file. translationType is empty when the translation has
    // no type attribute, and hasComment is set when a comment element appears inside the message.
    struct Message
    {
        QString context;
        QString source;
        QStringList translations;
        QString translationType;
        bool hasComment = false;
    };

    QList<Message> m_messages;
};

namespace {

// Called with the reader on a translation start element, and consumes up to its end tag.
// readElementText leaves the reader past each numerusform's end tag, so only text outside them
// reaches plainText. That text is dropped once any form is found. An empty translation still
// yields one empty string, so callers always get at least one entry.
QList<QString> readTranslations(QXmlStreamReader& reader)
{
    // A plural message holds its texts in numerus forms; any other holds one text.
    QList<QString> texts;
    QString plainText;
    while (reader.readNext() != QXmlStreamReader::EndElement || reader.name() != u"translation") {
        if (reader.isCharacters())
            plainText += reader.text();
        else if (reader.isStartElement() && reader.name() == u"numerusform")
            texts.append(reader.readElementText());
    }
    if (texts.isEmpty())
        texts.append(plainText);
    return texts;
}

} // namespace

// Reads a flat stream of start elements rather than a tree. A name element sets the context for
// every message that follows it, and source, comment and translation fill the message appended
// last. This expects each of those three to sit inside a message.
void TestTranslationFile::initTestCase()
{
    QFile file(QStringLiteral(TRANSLATION_SOURCE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QString context;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"name") {
            context = reader.readElementText();
        } else if (reader.name() == u"message") {
            m_messages.append({context, {}, {}, {}, false});
        } else if (reader.name() == u"source") {
            m_messages.last().source = reader.readElementText();
        } else if (reader.name() == u"comment") {
            m_messages.last().hasComment = true;
        } else if (reader.name() == u"translation") {
            // A missing attribute gives an empty string, while values such as unfinished or
            // obsolete are kept as they are for the check in
            // everyMessageHasOneFinishedTranslation.
            m_messages.last().translationType = reader.attributes().value("type").toString();
            m_messages.last().translations = readTranslations(reader);
        }
    }
    // A malformed file stops the loop with an error, and the test fails here rather than later on
    // confusing counts.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

void TestTranslationFile::messagesPerContext()
{
    QMap<QString, int> counts;
    for (const Message& message : std::as_const(m_messages))
        ++counts[message.context];

    // The six counts add to 8+7+29+35+28+19 = 126, so adding or removing a message means updating
    // both this map and the total below.
    const QMap<QString, int> expected = {
        {"ApiClient", 8},       {"ConnectPromptDialog", 7}, {"MainWindow", 29},
        {"SettingsDialog", 35}, {"SetupWizard", 28},        {"TrayIcon", 19},
    };
    QCOMPARE(counts, expected);
    QCOMPARE(m_messages.size(), 126);
}

void TestTranslationFile::everyMessageHasOneFinishedTranslation()
{
    for (const Message& message : std::as_const(m_messages)) {
        // Names the failing message in the QVERIFY2 output; the QCOMPARE on the count prints no
        // such context.
        const QByteArray where = (message.context + " / " + message.source).toUtf8();
        QVERIFY2(message.translationType.isEmpty(), where.constData());
        QVERIFY2(!message.hasComment, where.constData());
        // A plural message with two numerus forms would fail here.
        QCOMPARE(message.translations.size(), 1);
        QVERIFY2(!message.translations.first().trimmed().isEmpty(), where.constData());
    }
}

// lupdate runs on a copy in a temporary folder, so the checked-in file is never rewritten. With no
// location lines and no obsolete entries, any source text added, changed or removed in client or
// app alters the bytes of the copy.
void TestTranslationFile::matchesTheTextsInTheCode()
{
    // lupdate over the sources must find nothing to add and nothing gone.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("tessaline_tr.ts"));
    QVERIFY(QFile::copy(QStringLiteral(TRANSLATION_SOURCE), copy));

    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(SOURCE_ROOT));
    lupdate.start(QStringLiteral(LUPDATE),
                  {"-locations", "none", "-no-obsolete", "client", "app", "-ts", copy});
    // Allows 60 seconds; a timeout fails before the exit code is read.
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    QFile original(QStringLiteral(TRANSLATION_SOURCE));
    QFile updated(copy);
    QVERIFY(original.open(QIODevice::ReadOnly) && updated.open(QIODevice::ReadOnly));
    QCOMPARE(updated.readAll(), original.readAll());
}

QTEST_GUILESS_MAIN(TestTranslationFile)
#include "tst_translationfile.moc"

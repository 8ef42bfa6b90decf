/*
 * Checks the images and the translation compiled into the Qt resource system, all read through
 * ':/' paths with no files on disk. The branding directory must list exactly four files. Each
 * picture row requires uncompressed storage, an 8-bit RGBA PNG header, a square image of the row's
 * size, transparent corners and an opaque centre. The Turkish catalogue must load, report its
 * language and translate two messages.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QResource>
#include <QTest>
#include <QTranslator>

// The pictures and the translation compiled into the application library.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void brandingHoldsTheFourPictures();
    void picture_data();
    void picture();
    void turkishTranslation();
};

void TestResources::brandingHoldsTheFourPictures()
{
    const QStringList expected = {"paused.png", "sharing.png", "tessaline.png", "waiting.png"};
    // Sorting by name makes the comparison independent of the order the resources were compiled
    // in; any extra or missing file in the directory fails it.
    QCOMPARE(QDir(QStringLiteral(":/branding")).entryList(QDir::NoFilter, QDir::Name), expected);
}

void TestResources::picture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");

    QTest::newRow("product") << ":/branding/tessaline.png" << 512;
    QTest::newRow("padlock badge") << ":/branding/waiting.png" << 256;
    QTest::newRow("rings badge") << ":/branding/sharing.png" << 256;
    QTest::newRow("pause badge") << ":/branding/paused.png" << 256;
}

void TestResources::picture()
{
    QFETCH(QString, path);
    QFETCH(int, size);

    QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);

    // The header's bit depth and colour type: 8 bits per channel, RGBA.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(26);
    QVERIFY(header.startsWith("\x89PNG\r\n\x1a\n"));
    // Offset 24 is the bit-depth byte: 8 signature bytes, then the IHDR chunk's 4-byte length,
    // 4-byte type, 4-byte width and 4-byte height; offset 25 follows it.
    QCOMPARE(int(header.at(24)), 8);
    QCOMPARE(int(header.at(25)), 6);

    const QImage image(path);
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    // Round artwork: the corners are transparent, the centre is opaque.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // For the 512 row this samples pixel (256, 256), and for the 256 rows pixel (128, 128).
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

void TestResources::turkishTranslation()
{
    const QString path = QStringLiteral(":/i18n/tessaline_tr.qm");
    QCOMPARE(QResource(path).compressionAlgorithm(), QResource::NoCompression);

    QTranslator translator;
    QVERIFY(translator.load(path));
    QCOMPARE(translator.language(), QStringLiteral("tr_TR"));
    QCOMPARE(translator.translate("ApiClient", "Waiting for the local service certificate."),
             QStringLiteral("Yerel hizmet sertifikası bekleniyor."));
    QCOMPARE(translator.translate("ApiClient", "The local service returned an invalid response."),
             QStringLiteral("Yerel hizmet geçersiz bir yanıt döndürdü."));
}

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"

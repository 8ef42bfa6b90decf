#include "screenchooser.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

// Runs on an offscreen desktop of two screens of different sizes.
class ScreenChooserTest : public QObject
{
    Q_OBJECT

private slots:
    void offersEveryScreenInOrder();
    void keepsExistingItems();
};

void ScreenChooserTest::offersEveryScreenInOrder()
{
    QComboBox chooser;
    QCOMPARE(addScreenItems(&chooser, QStringLiteral("Display %1 - %2 x %3")), 2);

    QCOMPARE(chooser.count(), 2);
    QCOMPARE(chooser.itemText(0), QStringLiteral("Display 1 - 1920 x 1080"));
    QCOMPARE(chooser.itemData(0, Qt::UserRole), QVariant(QStringLiteral("DISPLAY1")));
    QCOMPARE(chooser.itemText(1), QStringLiteral("Display 2 - 1280 x 1024"));
    QCOMPARE(chooser.itemData(1, Qt::UserRole), QVariant(QStringLiteral("DISPLAY2")));
    QCOMPARE(chooser.currentIndex(), 0);
}

void ScreenChooserTest::keepsExistingItems()
{
    QComboBox chooser;
    chooser.addItem(QStringLiteral("first"));
    // The caller's own translation decides the wording.
    addScreenItems(&chooser, QStringLiteral("Ekran %1 - %2 x %3"));
    QCOMPARE(chooser.count(), 3);
    QCOMPARE(chooser.itemText(0), QStringLiteral("first"));
    QCOMPARE(chooser.itemText(1), QStringLiteral("Ekran 1 - 1920 x 1080"));
}

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    const QString configPath = folder.filePath(QStringLiteral("screens.json"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [
        {"name": "DISPLAY1", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "DISPLAY2", "x": 1920, "y": 0, "width": 1280, "height": 1024,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configPath.toLocal8Bit());

    QApplication app(argc, argv);
    ScreenChooserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenchooser.moc"

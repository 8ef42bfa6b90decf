/*
 * Checks addScreenItems against two fixed virtual screens. The function appends one item per
 * screen, filling the caller's format with a 1-based index, the width and the height, and stores
 * the screen name under Qt::UserRole. It returns how many items it added and leaves the first item
 * selected.
 */
#include "screenchooser.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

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
    QCOMPARE(chooser.itemData(0, Qt::UserRole), QVariant(QStringLiteral("Left")));
    QCOMPARE(chooser.itemText(1), QStringLiteral("Display 2 - 1280 x 1024"));
    QCOMPARE(chooser.itemData(1, Qt::UserRole), QVariant(QStringLiteral("Right")));
    QCOMPARE(chooser.currentIndex(), 0);
}

void ScreenChooserTest::keepsExistingItems()
{
    QComboBox chooser;
    chooser.addItem(QStringLiteral("first"));
    // The caller's own translation decides the wording.
    addScreenItems(&chooser, QStringLiteral("Ekran %1 - %2 x %3"));
    // One item from the caller plus two screen items; the screen items go after it and do not
    // replace it.
    QCOMPARE(chooser.count(), 3);
    QCOMPARE(chooser.itemText(0), QStringLiteral("first"));
    QCOMPARE(chooser.itemText(1), QStringLiteral("Ekran 1 - 1920 x 1080"));
}

int main(int argc, char** argv)
{
    // Two screens of different sizes, whatever the machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    QApplication app(argc, argv);
    ScreenChooserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenchooser.moc"

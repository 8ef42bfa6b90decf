/*
 * Reads the tray balloons on screen from the visible top-level widgets of Qt's own balloon class,
 * taking the bold label as title and any other non-empty label as message. It also tells a test
 * whether it may rely on a tray, waiting up to ten seconds only when one is expected.
 */
#include "shownballoons.h"

#include <QApplication>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

QList<Balloon> shownBalloons()
{
    QList<Balloon> balloons;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QBalloonTip") != 0 || !widget->isVisible())
            continue;
        // The balloon's title is its one bold label.
        Balloon balloon;
        for (QLabel* label : widget->findChildren<QLabel*>()) {
            // A label with no text is skipped, so an empty label cannot overwrite a message
            // already found.
            if (label->font().bold())
                balloon.title = label->text();
            else if (!label->text().isEmpty())
                balloon.message = label->text();
        }
        balloons << balloon;
    }
    return balloons;
}

bool notificationAreaReady()
{
    if (qEnvironmentVariableIsSet("TESSALINE_EXPECT_TRAY"))
        return QTest::qWaitFor(&QSystemTrayIcon::isSystemTrayAvailable, 10000);
    return true;
}

/*
 * Fills a combo box with one item per screen in the order QGuiApplication lists them, so item i
 * stands for screens()[i] while that list stays unchanged.
 */
#include "screenchooser.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

int addScreenItems(QComboBox* chooser, const QString& entryText)
{
    // The list is read once here; screens attached or removed later are not reflected in the
    // chooser until it is filled again.
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect geometry = screens[i]->geometry();
        chooser->addItem(entryText.arg(i + 1).arg(geometry.width()).arg(geometry.height()),
                         screens[i]->name());
    }
    return int(screens.size());
}

/*
 * Checks the system language first, so other systems never read the file, and installs the
 * translation only after a successful load.
 */
#include "turkishtranslation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

bool installTurkishTranslation(QTranslator& translator, const QString& fileName)
{
    if (QLocale::system().language() != QLocale::Turkish) {
        return false;
    }
    return translator.load(fileName) && QCoreApplication::installTranslator(&translator);
}

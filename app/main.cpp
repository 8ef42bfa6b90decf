#include "mainwindow.h"
#include "turkishtranslation.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvanta Tessaline PC"));
    QApplication::setOrganizationName(QStringLiteral("Korvanta Digital Solutions"));
    // The program lives in the tray: only the tray menu's quit entry ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    QTranslator translator;
    installTurkishTranslation(translator, QStringLiteral(":/i18n/tessaline_tr.qm"));

    MainWindow window;
    window.show();
    return QApplication::exec();
}

// Installs the translation the way the program starts, under whatever locale
// environment it was given, and prints whether it was installed and how an
// ApiClient text reads. QLocale::system() is read once per process, so each
// language needs a process of its own.
#include "turkishtranslation.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString fileName =
        QCoreApplication::arguments().value(1, QStringLiteral(":/i18n/tessaline_tr.qm"));

    QTranslator translator;
    const bool installed = installTurkishTranslation(translator, fileName);

    QTextStream out(stdout);
    out << (installed ? "installed" : "not installed") << '\n'
        << QCoreApplication::translate("ApiClient", "Settings saved.") << '\n';
    return 0;
}

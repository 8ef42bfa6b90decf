#include "firewalltool.h"

#include <QStandardPaths>
#include <QString>

// There is no netsh here: only a stand-in that tests put on the path.
QString FirewallTool::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("netsh"));
}

// A console program started here writes to the pipes it is given and opens no window.
void FirewallTool::hideConsoleWindow(QProcess&) {}

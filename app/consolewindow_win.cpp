#include "consolewindow.h"

#include <QProcess>

#include <qt_windows.h>

void hideConsoleWindow(QProcess& process)
{
    // The tray application has no console to share, so Windows would open one.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
}

#include "firewalltool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <qt_windows.h>

#include <string>

// The system folder's own netsh.exe, never one found through the current
// folder, the application's folder or the path, where anyone could put a
// program of that name.
QString FirewallTool::program()
{
    const UINT size = GetSystemDirectoryW(nullptr, 0);
    if (size == 0)
        return {};
    std::wstring folder(size, L'\0');
    const UINT length = GetSystemDirectoryW(folder.data(), size);
    if (length == 0 || length >= size)
        return {};
    const QString path = QDir(QString::fromWCharArray(folder.data(), int(length)))
                             .filePath(QStringLiteral("netsh.exe"));
    return QFileInfo(path).isFile() ? path : QString();
}

void FirewallTool::hideConsoleWindow(QProcess& process)
{
    // The tray application has no console to share, so Windows would open one.
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
}

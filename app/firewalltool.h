#pragma once

class QProcess;
class QString;

// The system's firewall tool, netsh: where it is and how it is started.
class FirewallTool
{
public:
    // The tool's full path, or empty when the system has none.
    static QString program();
    // Keeps the console program started through the process from opening a
    // console window of its own over the desktop.
    static void hideConsoleWindow(QProcess& process);
};

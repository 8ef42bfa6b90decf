#pragma once

class QProcess;

// Keeps a console program started through the process from opening a console
// window of its own over the desktop.
void hideConsoleWindow(QProcess& process);

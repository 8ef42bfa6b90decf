#include "consolewindow.h"

// A console program started here writes to the pipes it is given and opens no window.
void hideConsoleWindow(QProcess&) {}

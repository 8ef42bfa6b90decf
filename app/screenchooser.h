#pragma once

#include <QString>

class QComboBox;

// Appends one item per screen, in the system's order: the text is entryText
// ("Display %1 - %2 x %3", already translated by the caller) filled with the
// 1-based position and the size, the data is the screen's name.
// Returns the number of items added.
int addScreenItems(QComboBox* chooser, const QString& entryText);

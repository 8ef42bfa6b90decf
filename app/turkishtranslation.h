#pragma once

class QString;
class QTranslator;

// Loads the program's Turkish translation from fileName into translator and
// installs it, but only when the system language is Turkish (any territory).
// Returns whether it was installed; a translation that fails to load is not
// reported and leaves every text in English.
bool installTurkishTranslation(QTranslator& translator, const QString& fileName);

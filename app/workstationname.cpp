#include "workstationname.h"

#include <QSysInfo>

namespace {

bool isUnwantedCodeUnit(QChar unit)
{
    // Masking with 0xF800 catches both halves of a pair, so a character outside
    // the Basic Multilingual Plane vanishes whole.
    return unit.unicode() == 0 || (unit.unicode() & 0xF800) == 0xD800 ||
           unit.category() == QChar::Other_Control;
}

} // namespace

QString normalizedWorkstationName(QString text)
{
    text = text.trimmed();
    text.removeIf(isUnwantedCodeUnit);
    return text.left(MaximumWorkstationNameLength).trimmed();
}

QString defaultWorkstationName()
{
    const QString name = normalizedWorkstationName(QSysInfo::machineHostName());
    return name.isEmpty() ? QStringLiteral("Korvanta Tessaline PC") : name;
}

/*
 * Resolves the configuration folder from the environment. A variable set to an empty string counts
 * as unset, and cleanPath normalizes separators and strips a trailing slash.
 */
#include "configfolder.h"

#include <QDir>

QString ConfigFolder::path()
{
    const QString configured = qEnvironmentVariable("TESSALINE_CONFIG_DIR");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (localAppData.isEmpty())
        return {};
    return QDir::cleanPath(localAppData + "/Korvanta/Tessaline");
}

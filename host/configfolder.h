#pragma once

#include <QString>

// The host's configuration folder: TESSALINE_CONFIG_DIR when set, otherwise
// the local application data folder followed by "/Korvanta/Tessaline".
class ConfigFolder
{
public:
    // Empty when neither variable is set.
    static QString path();
};

#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Reads and writes the files that the host keeps in its configuration folder.
class StoredFile
{
public:
    // Empty when the file cannot be read.
    static QByteArray read(const QString& path);
    // Replaces the file in one step, its folder made first. The permissions are
    // set before any content lands, so a private file is never readable by others.
    static bool write(const QString& path, const QByteArray& data,
                      QFileDevice::Permissions permissions);
};

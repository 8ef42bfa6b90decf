/*
 * Gives whole-file reads and all-or-nothing writes. An empty file and a failed read both come back
 * as the same empty array.
 */
#include "storedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QByteArray StoredFile::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool StoredFile::write(const QString& path, const QByteArray& data,
                       QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // The chain stops at the first failed step, and a short write counts as a failure; QSaveFile
    // keeps the old file unless commit runs.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.setPermissions(permissions) && file.write(data) == data.size() && file.commit();
}

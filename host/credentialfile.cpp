/*
 * Reads and writes the registered credential pair as a JSON file below the configuration folder.
 */
#include "credentialfile.h"

#include "storedfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

CredentialFile::CredentialFile(const QString& configDir)
    : m_path(QDir::cleanPath(configDir) + "/credentials/api-credentials.json")
{
}

QString CredentialFile::path() const
{
    return m_path;
}

bool CredentialFile::exists() const
{
    return QFileInfo::exists(m_path);
}

std::optional<HostCredentials> CredentialFile::load() const
{
    // A missing or unparsable file gives a null document whose object() is empty, so
    // HostCredentials::fromJson decides the result from an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(StoredFile::read(m_path));
    return HostCredentials::fromJson(document.object());
}

bool CredentialFile::save(const HostCredentials& credentials) const
{
    return StoredFile::write(m_path, QJsonDocument(credentials.toJson()).toJson(),
                             QFile::ReadOwner | QFile::WriteOwner);
}

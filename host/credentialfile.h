#pragma once

#include "hostcredentials.h"

#include <QString>

#include <optional>

// Keeps the registered pair in the "credentials" folder of the configuration
// folder, as JSON in api-credentials.json, readable by its owner only.
class CredentialFile
{
public:
    explicit CredentialFile(const QString& configDir);

    QString path() const;
    bool exists() const;
    // Nothing when the file is missing, unreadable or damaged.
    std::optional<HostCredentials> load() const;
    bool save(const HostCredentials& credentials) const;

private:
    QString m_path;
};

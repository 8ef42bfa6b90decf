#pragma once

#include "standinhost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in host with a private configuration folder and credential target,
// both handed to the client through its environment variables.
class HostFixture
{
public:
    HostFixture();
    ~HostFixture();
    HostFixture(const HostFixture&) = delete;
    HostFixture& operator=(const HostFixture&) = delete;

    StandInHost& host() { return m_host; }
    QString configDir() const { return m_configDir.path(); }
    QString certificatePath() const;
    QString credentialTarget() const { return m_credentialTarget; }

    // Starts the host on the certificate kept in the configuration folder.
    bool startHost();
    // Stores a credential record for the client and registers the pair with the host.
    bool provideCredentials(const QString& user = QStringLiteral("tester"),
                            const QByteArray& password = QByteArrayLiteral("secret"));
    bool storeRecord(const QString& user, const QByteArray& password) const;
    // Writes the file whole, making its folder first.
    static bool writeFile(const QString& path, const QByteArray& content);

    // "METHOD path" of every request the host received, in arrival order.
    QStringList requestLines() const;

private:
    QTemporaryDir m_configDir;
    QString m_credentialTarget;
    StandInHost m_host;
};

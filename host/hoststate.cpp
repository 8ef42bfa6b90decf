#include "hoststate.h"

#include <QRandomGenerator>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// These are the keys config() adds itself. setConfig strips them, so a configuration written back
// unchanged stores none of them in the settings.
const QStringList OwnKeys = {"status", "platform", "version"};
constexpr std::chrono::milliseconds RestartDuration(2000);

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString newVerificationCode()
{
    // bounded gives 0 to 999999; padding to six digits turns 4217 into "004217".
    return QString::number(QRandomGenerator::system()->bounded(1000000)).rightJustified(6, '0');
}

QJsonObject withoutOwnKeys(QJsonObject config)
{
    for (const QString& key : OwnKeys)
        config.remove(key);
    return config;
}

} // namespace

HostState::HostState(QObject* parent) : QObject(parent), m_settings(defaultSettings())
{
    m_expiryTimer.setSingleShot(true);
    connect(&m_expiryTimer, &QTimer::timeout, this, &HostState::expirePendingConnect);
}

QJsonObject HostState::defaultSettings()
{
    // Every value is held as a string; the workstation's name starts as the machine's host name.
    return {
        {"tessaline_name", QSysInfo::machineHostName()},
        {"output_name", ""},
        {"encoder", ""},
        {"max_bitrate", "0"},
        {"lan_encryption_mode", "1"},
        {"wan_encryption_mode", "1"},
        {"stream_audio", "enabled"},
        {"keyboard", "enabled"},
        {"mouse", "enabled"},
        {"native_pen_touch", "enabled"},
        {"port", "47989"},
        {"fps", "[10,30,60]"},
        {"resolutions", "[1280x720,1920x1080]"},
        {"qp", "28"},
        {"min_log_level", "2"},
        {"locale", "en"},
    };
}

const HostCredentials& HostState::credentials() const
{
    return m_credentials;
}

void HostState::keepCredentialsIn(const QString& configDir)
{
    // The folder is kept even when its file is damaged, so a later registration overwrites that
    // file.
    m_credentialFile.emplace(configDir);
    if (!m_credentialFile->exists())
        return;
    const std::optional<HostCredentials> kept = m_credentialFile->load();
    // A damaged file leaves the pair unset and the workstation not set up.
    if (!kept) {
        emit eventOccurred(
            tr("The API credentials kept in %1 are damaged or unreadable: no pair is registered")
                .arg(m_credentialFile->path()));
        return;
    }
    m_credentials = *kept;
    m_setUp = true;
    emit eventOccurred(tr("API credentials of \"%1\" kept from an earlier run: the workstation is "
                          "set up")
                           .arg(kept->user()));
}

bool HostState::registerCredentials(const QString& user, const QString& password)
{
    const HostCredentials credentials(user, password);
    // The pair is saved before it is taken, so a failed save changes nothing. Without
    // keepCredentialsIn the pair lives only in memory.
    if (m_credentialFile && !m_credentialFile->save(credentials)) {
        emit eventOccurred(
            tr("Cannot keep the API credentials in %1").arg(m_credentialFile->path()));
        return false;
    }
    m_credentials = credentials;
    m_setupInProgress = true;
    emit eventOccurred(tr("API credentials registered for \"%1\"").arg(user));
    return true;
}

bool HostState::isSetUp() const
{
    return m_setUp;
}

QJsonObject HostState::status() const
{
    return {{"active_sessions", m_activeSessions}, {"application_running", m_applicationRunning}};
}

int HostState::activeSessions() const
{
    return m_activeSessions;
}

void HostState::setActiveSessions(int sessions)
{
    // The count is clamped at zero, so stopping or removing a device when the count is already 0
    // leaves it at 0.
    m_activeSessions = std::max(sessions, 0);
}

bool HostState::applicationRunning() const
{
    return m_applicationRunning;
}

void HostState::setApplicationRunning(bool running)
{
    if (running == m_applicationRunning)
        return;
    m_applicationRunning = running;
    emit eventOccurred(running ? tr("Sharing started") : tr("Sharing stopped"));
}

QJsonObject HostState::config() const
{
    QJsonObject config = m_settings;
    // These are inserted after the settings, so their values win over any stored under the same
    // keys.
    config.insert("status", true);
    config.insert("platform", QSysInfo::kernelType());
    config.insert("version", "1.0.0");
    return config;
}

void HostState::setConfig(const QJsonObject& config)
{
    m_settings = withoutOwnKeys(config);
    // exchange reads and clears the flag in one step. Only the first write after a registration
    // completes the setup; later writes just replace the settings.
    if (!std::exchange(m_setupInProgress, false))
        return;
    m_setUp = true;
    emit eventOccurred(tr("Setup completed"));
    emit setupCompleted();
}

void HostState::resetDisplaySettings()
{
    m_settings.insert("output_name", "");
    emit eventOccurred(tr("Display settings reset"));
}

QJsonArray HostState::devices() const
{
    QJsonArray devices;
    for (const Device& device : m_devices)
        devices.append(toJson(device));
    return devices;
}

QJsonObject HostState::toJson(const Device& device)
{
    return {{"name", device.name},
            {"uuid", device.uuid},
            {"enabled", device.enabled},
            {"active", device.active},
            {"session_only", device.sessionOnly}};
}

void HostState::addDevice(const QString& name, const QString& uuid, bool sessionOnly)
{
    // Nothing checks for an existing uuid or name: duplicates are kept, and the lookups find the
    // first one.
    m_devices.append({name, uuid, true, false, sessionOnly});
}

QString HostState::admitDevice(const QString& name, bool sessionOnly)
{
    const QString uuid = newIdentifier();
    addDevice(name, uuid, sessionOnly);
    emit eventOccurred(sessionOnly ? tr("Device \"%1\" allowed for this session").arg(name)
                                   : tr("Device \"%1\" paired").arg(name));
    return uuid;
}

bool HostState::removeDevice(const QString& uuid)
{
    const Device* found = device(uuid);
    if (!found)
        return false;
    if (found->active)
        setActiveSessions(m_activeSessions - 1);
    const QString name = found->name;
    forgetDevice(uuid);
    emit eventOccurred(tr("Device \"%1\" removed").arg(name));
    return true;
}

void HostState::forgetDevice(const QString& uuid)
{
    m_devices.removeIf([&](const Device& device) { return device.uuid == uuid; });
}

HostState::Device* HostState::device(const QString& uuid)
{
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const Device& device) { return device.uuid == uuid; });
    // The pointer is into m_devices and becomes invalid once the list changes.
    return found == m_devices.end() ? nullptr : &*found;
}

QString HostState::findDevice(const QString& nameOrUuid) const
{
    for (const Device& device : m_devices) {
        if (device.uuid == nameOrUuid || device.name == nameOrUuid)
            return device.uuid;
    }
    return {};
}

bool HostState::setDeviceActive(const QString& uuid, bool active)
{
    Device* found = device(uuid);
    if (!found)
        return false;
    // Setting the current state again succeeds and emits no event.
    if (found->active == active)
        return true;
    found->active = active;
    // The name is copied first because forgetting a session-only device invalidates found.
    const QString name = found->name;
    if (!active && found->sessionOnly)
        forgetDevice(uuid);
    setActiveSessions(m_activeSessions + (active ? 1 : -1));
    emit eventOccurred(active ? tr("Device \"%1\" started watching").arg(name)
                              : tr("Device \"%1\" stopped watching").arg(name));
    if (active)
        setApplicationRunning(true);
    return true;
}

QString HostState::requestConnect(const QString& deviceName, int expiresIn)
{
    const QString requestId = newIdentifier();
    // A negative lifetime becomes 0, so the request expires as soon as the event loop runs the
    // timer.
    const std::chrono::seconds lifetime(std::max(expiresIn, 0));
    // A new request replaces a waiting one without an expiry event, and restarting the timer drops
    // the old deadline.
    m_pendingConnect =
        ConnectRequest{deviceName, requestId, newVerificationCode(), QDeadlineTimer(lifetime)};
    m_expiryTimer.start(lifetime);
    emit eventOccurred(
        tr("Device \"%1\" asks to connect (code %2)").arg(deviceName, m_pendingConnect->code));
    return requestId;
}

QJsonObject HostState::pendingConnect() const
{
    if (!m_pendingConnect)
        return {{"pending", false}};
    // The time left is rounded up to whole seconds: 1500 ms reports 2, and a passed deadline whose
    // timer has not yet fired reports 0.
    const qint64 remaining = m_pendingConnect->deadline.remainingTime();
    return {{"pending", true},
            {"name", m_pendingConnect->deviceName},
            {"requestId", m_pendingConnect->requestId},
            {"code", m_pendingConnect->code},
            {"expiresIn", int(std::ceil(remaining / 1000.0))}};
}

void HostState::expirePendingConnect()
{
    if (!m_pendingConnect)
        return;
    emit eventOccurred(
        tr("Connection request of \"%1\" expired").arg(m_pendingConnect->deviceName));
    m_pendingConnect.reset();
}

bool HostState::decideConnect(const QString& requestId, bool allow, bool remember)
{
    if (!m_pendingConnect || m_pendingConnect->requestId != requestId)
        return false;
    const QString deviceName = m_pendingConnect->deviceName;
    // The request is cleared and the timer stopped before any signal. A slot on connectDecided
    // therefore sees no waiting request, and a request it starts keeps its own timer.
    m_pendingConnect.reset();
    m_expiryTimer.stop();
    if (!allow) {
        emit eventOccurred(tr("Connection of \"%1\" denied").arg(deviceName));
        emit connectDecided(deviceName, false, {});
        return true;
    }
    // Not remembering makes the device session-only, so it is forgotten when it stops watching.
    // Admitting it and activating it emit their events, and possibly "Sharing started", before
    // connectDecided.
    const QString uuid = admitDevice(deviceName, !remember);
    setDeviceActive(uuid, true);
    emit connectDecided(deviceName, true, uuid);
    return true;
}

void HostState::endAllSessions()
{
    // The events are emitted first, while every active device is still in the list.
    for (const Device& device : std::as_const(m_devices)) {
        if (device.active)
            emit eventOccurred(tr("Device \"%1\" stopped watching").arg(device.name));
    }
    // Session-only devices that were watching are dropped; the others stay but become inactive.
    // The running flag is left to the caller.
    m_devices.removeIf([](const Device& device) { return device.active && device.sessionOnly; });
    for (Device& device : m_devices)
        device.active = false;
    m_activeSessions = 0;
}

void HostState::stopSharing()
{
    endAllSessions();
    setApplicationRunning(false);
}

void HostState::restartSharing()
{
    // A default QDeadlineTimer is already expired, so the first call goes through; later calls
    // within RestartDuration of it return at once.
    if (!m_restarting.hasExpired())
        return;
    m_restarting.setRemainingTime(RestartDuration);
    endAllSessions();
    // The flag is set directly, not through setApplicationRunning, so the only event is "Sharing
    // restarted".
    m_applicationRunning = true;
    emit eventOccurred(tr("Sharing restarted"));
}

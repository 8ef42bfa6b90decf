/*
 * Acts as the application's controller between a local service, reached through ApiClient, and the
 * user. A repeating timer calls refresh, which sends four requests. ApiClient answers through
 * signals handled by the on* slots, which update the status line, device list, workstation name,
 * display choice and tray state, and open an approval prompt for each new pending request id. When
 * sharing starts the window hides into the tray with a desktop notice, and closing it only hides
 * it again. Setup completion is remembered in QSettings; until then, or when the service reports
 * setup is required, a single setup wizard is kept open.
 */
#include "mainwindow.h"

#include "connectpromptdialog.h"
#include "screenchooser.h"
#include "settingsdialog.h"
#include "setupwizard.h"
#include "trayicon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonValue>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QSysInfo>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>

namespace {

// One resource path serves both the window icon and the header logo.
const QString ProductPicture = QStringLiteral(":/branding/tessaline.png");
// onSetupCompleted writes this QSettings key. Once it is true, checkSetupCompleted no longer opens
// the wizard at startup.
const QString SetupCompletedKey = QStringLiteral("setup/completed");
// Opened in the system browser by openHelpPage, which both the Help button and the tray menu
// reach.
const QString HelpPageAddress = QStringLiteral("https://www.korvanta.com/tessaline/help");

// The status, device list, configuration and pending request are polled every 2.5 seconds.
constexpr int RefreshIntervalMs = 2500;
// After setup, a short delay polls again without waiting for the next regular tick.
constexpr int PollAfterSetupMs = 250;
// A desktop notice closes by itself after five seconds unless it is clicked first.
constexpr int DesktopNoticeTimeoutMs = 5000;
constexpr int NoticeWidth = 360;
// Width of a notice and its distance from the right and bottom edges of the primary screen's
// available area.
constexpr int NoticeScreenMargin = 18;

// Selectors such as primaryButton and linkButton match object names set in buildUi.
const char* const WindowStyleSheet =
    "QMainWindow, QWidget { background: #F5F8FA; color: #183244; font-family: \"Segoe UI\"; "
    "font-size: 13px; }\n"
    "QLabel#brandTitle { color: #102D40; font-size: 20px; font-weight: 600; }\n"
    "QLabel#brandSubtitle { color: #607787; font-size: 12px; }\n"
    "QLabel#workstationLabel { color: #607787; font-size: 12px; }\n"
    "QLabel#workstationName { color: #102D40; font-size: 13px; font-weight: 600; }\n"
    "QLabel#statusText { color: #263F50; font-size: 14px; font-weight: 600; }\n"
    "QLabel#sectionLabel { color: #102D40; font-weight: 600; }\n"
    "QComboBox, QTreeWidget { background: #FFFFFF; border: 1px solid #CCD8E0; "
    "border-radius: 5px; }\n"
    "QComboBox { min-height: 32px; padding: 0 10px; }\n"
    "QTreeWidget { alternate-background-color: #F7FAFC; outline: none; }\n"
    "QHeaderView::section { background: #EAF1F5; color: #405867; border: 0; "
    "border-bottom: 1px solid #CCD8E0; padding: 6px; font-weight: 600; }\n"
    "QTreeWidget::item { min-height: 29px; padding: 2px 6px; }\n"
    "QTreeWidget::item:selected { background: #DCECF7; color: #102D40; }\n"
    "QPushButton { min-height: 31px; padding: 0 13px; background: #FFFFFF; "
    "border: 1px solid #BBCAD4; border-radius: 5px; color: #183244; }\n"
    "QPushButton:hover { background: #EDF4F8; border-color: #8AA3B3; }\n"
    "QPushButton:disabled { color: #8A9CA8; background: #EEF2F4; border-color: #D7E0E5; }\n"
    "QPushButton#primaryButton { background: #176CB4; border-color: #176CB4; color: #FFFFFF; "
    "font-weight: 600; }\n"
    "QPushButton#primaryButton:hover { background: #125B98; }\n"
    "QPushButton#primaryButton:disabled { background: #A8BAC7; border-color: #A8BAC7; "
    "color: #F7FAFC; }\n"
    "QPushButton#linkButton { min-height: 20px; padding: 0; background: transparent; "
    "border: 0; color: #176CB4; font-size: 12px; text-align: left; }\n"
    "QPushButton#linkButton:hover { color: #0E568F; text-decoration: underline; }";

// Notices are parentless top-level frames, so they do not inherit the window's style sheet and
// need their own.
const char* const NoticeStyleSheet =
    "QFrame#desktopNotice { background: #FFFFFF; border: 1px solid #AFC1CC; "
    "border-radius: 6px; }\n"
    "QLabel#noticeTitle { color: #102D40; font-family: \"Segoe UI\"; font-size: 13px; "
    "font-weight: 600; }\n"
    "QLabel#noticeMessage { color: #405867; font-family: \"Segoe UI\"; font-size: 12px; }";

// A frameless card that stays on top; a left click on it runs its action and
// closes it. It has no parent and deletes itself once closed.
class ClickableNotice : public QFrame
{
public:
    explicit ClickableNotice(std::function<void()> onClick)
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release counts only if the pointer is still inside the card, so pressing and dragging
        // off it cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onClick();
            close();
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

// The text format is left to QLabel's automatic detection, so callers that pass outside text set
// PlainText themselves, as buildUi does for the workstation name.
QLabel* namedLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

// Paused and SetupRequired share one colour. Neutral, and any value outside the enum, fall through
// to the final return.
QString dotColour(MainWindow::StatusKind kind)
{
    switch (kind) {
    case MainWindow::StatusKind::Sharing:
        return QStringLiteral("#176CB4");
    case MainWindow::StatusKind::Paused:
    case MainWindow::StatusKind::SetupRequired:
        return QStringLiteral("#B86800");
    case MainWindow::StatusKind::Error:
        return QStringLiteral("#B42318");
    case MainWindow::StatusKind::Neutral:
        break;
    }
    return QStringLiteral("#3A4F63");
}

// Checks run in priority order. A missing "enabled" counts as enabled, while missing flags count
// as false. For example, {"enabled":false,"active":true} gives Blocked and {} gives Paired.
QString deviceStateWord(const QJsonObject& device)
{
    if (!device.value(QLatin1String("enabled")).toBool(true))
        return MainWindow::tr("Blocked");
    if (device.value(QLatin1String("active")).toBool(false))
        return MainWindow::tr("Watching");
    if (device.value(QLatin1String("session_only")).toBool(false))
        return MainWindow::tr("Connected");
    return MainWindow::tr("Paired");
}

} // namespace

// buildUi must run before applyStyle and populateDisplays, because those use m_statusDot and
// m_displayCombo. The ApiClient signals are connected before the first poll is queued.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_api(this)
{
    setWindowTitle(tr("Korvanta Tessaline PC"));
    setWindowIcon(QIcon(ProductPicture));
    setFixedSize(540, 500);

    buildUi();
    buildTray();
    applyStyle();
    populateDisplays();

    connect(&m_api, &ApiClient::statusReceived, this, &MainWindow::onStatusReceived);
    connect(&m_api, &ApiClient::clientsReceived, this, &MainWindow::onClientsReceived);
    connect(&m_api, &ApiClient::configReceived, this, &MainWindow::onConfigReceived);
    connect(&m_api, &ApiClient::pendingConnectReceived, this, &MainWindow::onPendingConnect);
    connect(&m_api, &ApiClient::setupRequired, this, &MainWindow::onSetupRequired);
    connect(&m_api, &ApiClient::errorOccurred, this, &MainWindow::onApiError);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &MainWindow::refresh);
    m_refreshTimer->start();

    // The first poll runs as soon as the event loop starts, the setup check
    // right after it.
    QTimer::singleShot(0, this, &MainWindow::refresh);
    QTimer::singleShot(0, this, &MainWindow::checkSetupCompleted);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildUi()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(26, 20, 26, 18);
    layout->setSpacing(14);

    auto* logo = new QLabel(central);
    logo->setFixedSize(58, 58);
    logo->setPixmap(
        QPixmap(ProductPicture).scaled(52, 52, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* brand = new QVBoxLayout;
    brand->addStretch();
    brand->addWidget(
        namedLabel(tr("Korvanta Tessaline PC"), QStringLiteral("brandTitle"), central));
    brand->addWidget(
        namedLabel(tr("Workstation sharing"), QStringLiteral("brandSubtitle"), central));
    brand->addStretch();
    auto* header = new QHBoxLayout;
    header->addWidget(logo);
    header->addLayout(brand);
    header->addStretch();
    layout->addLayout(header);

    // The placeholder stays until the first configuration answer reaches showWorkstationName.
    m_workstationName = namedLabel(tr("Loading..."), QStringLiteral("workstationName"), central);
    // The name comes from the host's configuration: never let it render as markup.
    m_workstationName->setTextFormat(Qt::PlainText);
    m_workstationName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* workstationRow = new QHBoxLayout;
    workstationRow->addWidget(
        namedLabel(tr("Workstation:"), QStringLiteral("workstationLabel"), central));
    workstationRow->addWidget(m_workstationName, 1);
    layout->addLayout(workstationRow);

    m_statusDot = new QLabel(central);
    // The 10-pixel square becomes a round dot through the 5-pixel radius that setStatus applies.
    m_statusDot->setFixedSize(10, 10);
    m_statusText =
        namedLabel(tr("Checking local service..."), QStringLiteral("statusText"), central);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_statusDot);
    statusRow->addSpacing(4);
    statusRow->addWidget(m_statusText);
    statusRow->addStretch();
    layout->addLayout(statusRow);

    auto* sharingLabel = new QLabel(tr("Sharing:"), central);
    sharingLabel->setMinimumWidth(72);
    m_displayCombo = new QComboBox(central);
    m_displayCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* displayRow = new QHBoxLayout;
    displayRow->addWidget(sharingLabel);
    displayRow->addWidget(m_displayCombo);
    layout->addLayout(displayRow);

    m_removeButton =
        new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), tr("Remove"), central);
    // Remove stays disabled until updateRemoveButton finds a selected row that carries a device
    // uuid.
    m_removeButton->setEnabled(false);
    auto* devicesHeading = new QHBoxLayout;
    devicesHeading->addWidget(namedLabel(tr("Devices"), QStringLiteral("sectionLabel"), central));
    devicesHeading->addStretch();
    devicesHeading->addWidget(m_removeButton);
    layout->addLayout(devicesHeading);

    m_deviceTree = new QTreeWidget(central);
    m_deviceTree->setColumnCount(2);
    m_deviceTree->setHeaderLabels({tr("Device"), tr("Status")});
    m_deviceTree->setRootIsDecorated(false);
    m_deviceTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_deviceTree->setAlternatingRowColors(true);
    m_deviceTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_deviceTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(m_deviceTree, 1);

    m_stopButton =
        new QPushButton(style()->standardIcon(QStyle::SP_MediaStop), tr("Stop sharing"), central);
    m_stopButton->setObjectName(QStringLiteral("primaryButton"));
    // Only onStatusReceived enables Stop, when the service reports sharing running or active
    // sessions.
    m_stopButton->setEnabled(false);
    auto* helpButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), tr("Help"), central);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_stopButton, 1);
    buttonRow->addWidget(helpButton, 0);
    layout->addLayout(buttonRow);

    auto* settingsLink = new QPushButton(tr("IT settings..."), central);
    settingsLink->setObjectName(QStringLiteral("linkButton"));
    settingsLink->setCursor(Qt::PointingHandCursor);
    layout->addWidget(settingsLink, 0, Qt::AlignLeft);

    connect(m_deviceTree, &QTreeWidget::itemSelectionChanged, this,
            &MainWindow::updateRemoveButton);
    connect(m_removeButton, &QPushButton::clicked, this, &MainWindow::removeSelectedDevice);
    // Stop goes straight to the service; the window reflects the result on the next status poll.
    connect(m_stopButton, &QPushButton::clicked, &m_api, &ApiClient::stopSharing);
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::openHelpPage);
    connect(settingsLink, &QPushButton::clicked, this, &MainWindow::openSettingsDialog);
    // The combo also emits this signal while code fills or selects it, so onDisplayChosen checks
    // m_updatingDisplays first.
    connect(m_displayCombo, &QComboBox::currentIndexChanged, this, &MainWindow::onDisplayChosen);

    setCentralWidget(central);
}

void MainWindow::buildTray()
{
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::openRequested, this, &MainWindow::restoreFromBackground);
    connect(m_tray, &TrayIcon::connectDeviceRequested, this, &MainWindow::showConnectHelp);
    connect(m_tray, &TrayIcon::restartSharingRequested, &m_api, &ApiClient::restartSharing);
    connect(m_tray, &TrayIcon::resetDisplayRequested, &m_api, &ApiClient::resetDisplaySettings);
    connect(m_tray, &TrayIcon::helpRequested, this, &MainWindow::openHelpPage);
    // quit() would first ask every window to close, and this window and the
    // setup wizard refuse; leaving the event loop directly ends the program in
    // every state.
    connect(m_tray, &TrayIcon::quitRequested, qApp, [] { QCoreApplication::exit(0); });
    // A click on a tray notification brings forward an open approval prompt before the main
    // window.
    connect(m_tray, &TrayIcon::notificationClicked, this, &MainWindow::onNotificationClicked);
}

void MainWindow::applyStyle()
{
    setStyleSheet(QString::fromLatin1(WindowStyleSheet));
    // Needs the status widgets from buildUi; it shows the same neutral text that onSetupCompleted
    // restores.
    setStatus(StatusKind::Neutral, tr("Checking local service..."));
}

// The dot's style sheet is replaced whole on each call, so only the colour from dotColour changes
// between states.
void MainWindow::setStatus(StatusKind kind, const QString& text)
{
    m_statusDot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px;").arg(dotColour(kind)));
    m_statusText->setText(text);
}

void MainWindow::populateDisplays()
{
    // The guard stays up while the combo is cleared and refilled, so no intermediate index is sent
    // to the service as the user's choice.
    m_updatingDisplays = true;
    m_displayCombo->clear();
    // When no screen item is added, a single disabled entry explains why and carries an empty
    // output name.
    if (addScreenItems(m_displayCombo, tr("Display %1 - %2 x %3")) == 0) {
        m_displayCombo->addItem(tr("No display detected"), QString());
        m_displayCombo->setEnabled(false);
    }
    m_updatingDisplays = false;
}

// The four requests are independent, and each answer is handled by its own slot connected in the
// constructor.
void MainWindow::refresh()
{
    m_api.requestStatus();
    m_api.requestClients();
    m_api.requestConfig();
    m_api.requestPendingConnect();
}

void MainWindow::restoreFromBackground()
{
    // showNormal shows a hidden window and restores a minimized one; raise and activateWindow then
    // bring it in front of other windows.
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::showDesktopNotice(const QString& title, const QString& message, int timeoutMs)
{
    // Each call builds a new notice, so several calls place several cards at the same corner.
    auto* notice = new ClickableNotice([this] { restoreFromBackground(); });
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setObjectName(QStringLiteral("desktopNotice"));
    notice->setFixedWidth(NoticeWidth);

    auto* layout = new QVBoxLayout(notice);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(5);
    // Clicks on the texts count as clicks on the notice.
    QLabel* titleLabel = namedLabel(title, QStringLiteral("noticeTitle"), notice);
    // The labels let mouse events pass through, so a release lands on the frame, where the click
    // is handled.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel* messageLabel = namedLabel(message, QStringLiteral("noticeMessage"), notice);
    messageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    messageLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel);

    notice->setStyleSheet(QString::fromLatin1(NoticeStyleSheet));
    // Sizing before placement makes the height include the wrapped message.
    notice->adjustSize();

    // Places the card at the bottom right. With an available area whose right() is 1919 and a
    // width of 360, x = 1919 - 360 - 18 = 1541. Without a primary screen the card keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        notice->move(area.right() - notice->width() - NoticeScreenMargin,
                     area.bottom() - notice->height() - NoticeScreenMargin);
    }
    notice->show();
    notice->raise();
    // The notice is the timer's context object, so if a click already closed and deleted it, the
    // pending close is dropped.
    QTimer::singleShot(timeoutMs, notice, &QWidget::close);
}

void MainWindow::onStatusReceived(int activeSessions, bool applicationRunning)
{
    // An idle service clears m_backgroundNoticeShown, so the next time sharing starts the window
    // goes to the background again.
    if (!applicationRunning && activeSessions <= 0) {
        m_backgroundNoticeShown = false;
        setStatus(StatusKind::Neutral, tr("Ready - waiting for a device"));
        m_stopButton->setEnabled(false);
        m_tray->setSharingState(TrayIcon::Ready);
        return;
    }

    // The window moves to the background once per sharing period, and never while the setup wizard
    // is open.
    if (!m_backgroundNoticeShown && !m_setupWizard)
        goToBackground();

    if (activeSessions > 0) {
        // %n picks the plural form from activeSessions; 2 gives "Sharing - 2 device(s) watching".
        setStatus(StatusKind::Sharing,
                  tr("Sharing - %n device(s) watching", nullptr, activeSessions));
        m_stopButton->setEnabled(true);
        m_tray->setSharingState(TrayIcon::Sharing);
    } else {
        setStatus(StatusKind::Paused, tr("Sharing paused - waiting for a device"));
        m_stopButton->setEnabled(true);
        m_tray->setSharingState(TrayIcon::Paused);
    }
}

// Hides the window even if the user had it open, and sets the flag last so onStatusReceived does
// not repeat this.
void MainWindow::goToBackground()
{
    hide();
    m_tray->showSharingInBackground();
    showDesktopNotice(tr("Sharing started"),
                      tr("Korvanta Tessaline PC is still running in the background."),
                      DesktopNoticeTimeoutMs);
    m_backgroundNoticeShown = true;
}

void MainWindow::onClientsReceived(const QJsonArray& clients)
{
    // The list is rebuilt from scratch on every answer, so any selection disappears and Remove is
    // re-evaluated at the end.
    m_deviceTree->clear();
    for (const QJsonValue& element : clients) {
        const QJsonObject device = element.toObject();
        auto* row = new QTreeWidgetItem(m_deviceTree);
        const QJsonValue name = device.value(QLatin1String("name"));
        row->setText(0, name.isString() ? name.toString() : tr("Unnamed device"));
        row->setText(1, deviceStateWord(device));
        // A device without a uuid stores an empty string, which keeps Remove disabled for that
        // row.
        row->setData(0, Qt::UserRole, device.value(QLatin1String("uuid")).toString());
    }
    updateRemoveButton();
}

void MainWindow::onConfigReceived(const QJsonObject& config)
{
    // The last configuration is kept for the settings dialog opened later.
    m_config = config;
    showWorkstationName(config);
    selectConfiguredDisplay(config);
}

void MainWindow::showWorkstationName(const QJsonObject& config)
{
    // The name falls back in order from the configured name to the machine's host name to the
    // translated application title, each trimmed.
    QString name = config.value(QLatin1String("tessaline_name")).toString().trimmed();
    if (name.isEmpty())
        name = QSysInfo::machineHostName().trimmed();
    if (name.isEmpty())
        name = tr("Korvanta Tessaline PC");
    m_workstationName->setText(name);
}

void MainWindow::selectConfiguredDisplay(const QJsonObject& config)
{
    const QString outputName = config.value(QLatin1String("output_name")).toString();
    // Only an exact, case-sensitive match on the item data selects; an unknown output leaves the
    // current choice untouched.
    const int index = m_displayCombo->findData(outputName, Qt::UserRole,
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    // A selection made by code is not a choice to send back to the host.
    m_updatingDisplays = true;
    m_displayCombo->setCurrentIndex(index);
    m_updatingDisplays = false;
}

void MainWindow::onPendingConnect(bool pending, const QString& name, const QString& requestId,
                                  const QString& code, int expiresIn)
{
    // The service reports the same request on every poll. Clearing the id when nothing is pending
    // means a later request with a previously seen id prompts again.
    if (!pending) {
        m_pendingRequestId.clear();
        return;
    }
    // A repeat of the request already shown, or an answer without an id, opens no second prompt.
    if (requestId.isEmpty() || requestId == m_pendingRequestId)
        return;

    m_pendingRequestId = requestId;
    // The dialog clamps expiresIn into its own countdown range.
    auto* prompt = new ConnectPromptDialog(name, code, expiresIn, this);
    m_connectPrompt = prompt;
    connect(prompt, &ConnectPromptDialog::decisionMade, this,
            [this, prompt, requestId](bool allow, bool remember) {
                onConnectDecision(prompt, requestId, allow, remember);
            });
    // open() returns at once, so polling and the rest of the window keep running while the prompt
    // waits.
    prompt->open();
    prompt->raise();
    prompt->activateWindow();
    // The tray message is added only when the window is hidden and the tray icon is visible.
    if (isHidden() && m_tray->isVisible())
        m_tray->showConnectionRequest(name);
}

void MainWindow::onConnectDecision(ConnectPromptDialog* prompt, const QString& requestId,
                                   bool allow, bool remember)
{
    m_api.decideConnect(requestId, allow, remember);
    m_connectPrompt = nullptr;
    // deleteLater is used because this runs inside the prompt's own decisionMade emission, before
    // its done() call.
    prompt->deleteLater();
}

void MainWindow::onSetupRequired()
{
    // This runs each time the service reports missing setup; showSetupWizard reuses an open wizard
    // instead of opening another.
    setStatus(StatusKind::SetupRequired, tr("Setup required"));
    m_stopButton->setEnabled(false);
    showSetupWizard();
}

void MainWindow::onApiError(const QString& message)
{
    setStatus(StatusKind::Error, tr("Local service unavailable"));
    // The status line stays short, and the service's message is only in the tooltip.
    m_statusText->setToolTip(message);
    m_stopButton->setEnabled(false);
}

void MainWindow::checkSetupCompleted()
{
    // The default QSettings uses the organization and application names set in main.
    if (!QSettings().value(SetupCompletedKey, false).toBool())
        showSetupWizard();
}

void MainWindow::onSetupCompleted(const QString& workstationName, const QString& outputName)
{
    QSettings settings;
    settings.setValue(SetupCompletedKey, true);
    // sync writes the flag at once instead of waiting for QSettings to flush later.
    settings.sync();
    m_api.setWorkstationSettings(workstationName, outputName, std::nullopt, QJsonObject());
    setStatus(StatusKind::Neutral, tr("Checking local service..."));
    // Polls again shortly after setup so the new settings appear without waiting for the next
    // tick.
    QTimer::singleShot(PollAfterSetupMs, this, &MainWindow::refresh);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides the window: the program lives on in the tray.
    hide();
    // Ignoring the event keeps the window from closing; it is only hidden. The tray message
    // depends on a visible tray icon, but the desktop notice always appears.
    event->ignore();
    if (m_tray->isVisible())
        m_tray->showCloseNotice();
    showDesktopNotice(tr("Korvanta Tessaline PC"),
                      tr("Korvanta Tessaline PC is still running in the background."),
                      DesktopNoticeTimeoutMs);
}

void MainWindow::updateRemoveButton()
{
    const QList<QTreeWidgetItem*> selected = m_deviceTree->selectedItems();
    // Single selection means the first selected item is the only one, and it must carry a
    // non-empty uuid.
    m_removeButton->setEnabled(!selected.isEmpty() &&
                               !selected.first()->data(0, Qt::UserRole).toString().isEmpty());
}

void MainWindow::removeSelectedDevice()
{
    const QList<QTreeWidgetItem*> selected = m_deviceTree->selectedItems();
    // The service does the removal; the row disappears on the next device-list poll.
    if (!selected.isEmpty())
        m_api.removeClient(selected.first()->data(0, Qt::UserRole).toString());
}

void MainWindow::openHelpPage()
{
    // TolerantMode lets QUrl correct small mistakes in the address instead of rejecting it.
    QDesktopServices::openUrl(QUrl(HelpPageAddress, QUrl::TolerantMode));
}

void MainWindow::onDisplayChosen(int index)
{
    // Index -1 comes from an emptied combo; changes made while m_updatingDisplays is set came from
    // code.
    if (m_updatingDisplays || index < 0)
        return;
    m_api.setOutputName(m_displayCombo->itemData(index, Qt::UserRole).toString());
}

void MainWindow::openSettingsDialog()
{
    // Only one settings dialog exists at a time; asking again brings the open one forward.
    if (m_settingsDialog) {
        m_settingsDialog->raise();
        m_settingsDialog->activateWindow();
        return;
    }
    // The dialog gets the last configuration received, which is an empty object before the first
    // answer.
    m_settingsDialog = new SettingsDialog(&m_api, m_config, this);
    // When the dialog finishes, it is deleted later and the pointer is cleared, so the next
    // request builds a fresh one.
    connect(m_settingsDialog, &QDialog::finished, this, [this] {
        m_settingsDialog->deleteLater();
        m_settingsDialog = nullptr;
    });
    m_settingsDialog->open();
}

void MainWindow::showSetupWizard()
{
    // The wizard is created once and cleared on finish, and every call raises it.
    if (!m_setupWizard) {
        m_setupWizard = new SetupWizard(&m_api, this);
        connect(m_setupWizard, &SetupWizard::setupCompleted, this, &MainWindow::onSetupCompleted);
        connect(m_setupWizard, &QDialog::finished, this, [this] {
            m_setupWizard->deleteLater();
            m_setupWizard = nullptr;
        });
        m_setupWizard->open();
    }
    m_setupWizard->raise();
    m_setupWizard->activateWindow();
}

void MainWindow::showConnectHelp()
{
    // The static QMessageBox call runs its own event loop until dismissed, so the refresh timer
    // keeps polling meanwhile.
    QMessageBox::information(this, tr("Connect a device"),
                             tr("Open Tessaline on the device and select this workstation. The "
                                "approval prompt will appear here."),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::onNotificationClicked()
{
    // An open approval prompt takes precedence over restoring the main window.
    if (m_connectPrompt) {
        m_connectPrompt->show();
        m_connectPrompt->raise();
        m_connectPrompt->activateWindow();
        return;
    }
    restoreFromBackground();
}

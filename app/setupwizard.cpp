/*
 * Runs the first-run setup as four pages whose ids follow PageId. The constructor builds every
 * page and then wires the shared ApiClient: Next on the welcome page stays disabled until
 * credentials exist or a status reply arrives, which sets m_localAccessReady. onPageChanged starts
 * a timer-driven screen preview on the display page and, on the check page, runs the readiness
 * checks and asks for status, whose reply runs the checks again. validateCurrentPage gates the
 * welcome and name pages, and accept emits setupCompleted with the normalized name and the chosen
 * screen's name.
 */
#include "setupwizard.h"

#include "apiclient.h"
#include "firewalltool.h"
#include "screenchooser.h"
#include "workstationname.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// addPage assigns ids 0, 1, 2 and 3 in call order, so these values must follow the order of the
// addPage calls in the constructor.
enum PageId { WelcomePage, NamePage, DisplayPage, CheckPage };

// Refresh interval of the screen preview while the display page is current.
constexpr int ThumbnailIntervalMs = 1500;
// Longest wait for the firewall query; the wait blocks the GUI thread.
constexpr int FirewallQueryTimeoutMs = 2500;
constexpr int PreviewHeight = 250;
constexpr int CheckLineHeight = 38;
constexpr int LogoSize = 72;

// Rule name passed to netsh and then searched for in its output.
const char* const FirewallRuleName = "Korvanta Tessaline PC";

// The pageTitle, pageBody and preview selectors match object names set on the page labels.
const char* const StyleSheet =
    R"(QWizard, QWizardPage { background: #F5F8FA; color: #183244; font-family: "Segoe UI"; font-size: 11px; }
QLabel#pageTitle { color: #102D40; font-size: 17px; font-weight: 600; }
QLabel#pageBody { color: #405867; font-size: 12px; }
QLabel#preview { background: #172A36; border: 1px solid #AABBC6; border-radius: 5px; color: #FFFFFF; }
QComboBox, QLineEdit { min-height: 34px; padding: 0 10px; background: #FFFFFF; color: #183244; border: 1px solid #B8C8D2; border-radius: 5px; }
QComboBox:focus, QLineEdit:focus { border-color: #176CB4; }
QPushButton { min-height: 32px; padding: 0 14px; background: #FFFFFF; color: #183244; border: 1px solid #B8C8D2; border-radius: 5px; }
QPushButton:hover { background: #EDF4F8; })";

// Ready and Error style the welcome page's status label; CheckOk and CheckProblem style the lines
// on the check page.
const char* const ReadyStyleSheet = "color: #19713E; font-weight: 600;";
const char* const ErrorStyleSheet = "color: #B42318; font-weight: 600;";
const char* const CheckOkStyleSheet = "background: #E7F5EC; color: #17633A; border: 1px solid "
                                      "#A8D5B8; border-radius: 5px; font-weight: 600;";
const char* const CheckProblemStyleSheet = "background: #FFF4E5; color: #8A4B00; border: 1px solid "
                                           "#E6C28B; border-radius: 5px; font-weight: 600;";

QVBoxLayout* pageLayout(QWizardPage* page, const QMargins& margins, int spacing)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// Titles and texts are styled through their object names by the wizard's sheet.
QLabel* pageLabel(const QString& text, const char* objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    label->setWordWrap(true);
    return label;
}

QLabel* checkLine()
{
    auto* label = new QLabel;
    // A fixed minimum height keeps the three check lines the same size whichever text they show.
    label->setMinimumHeight(CheckLineHeight);
    label->setContentsMargins(12, 4, 12, 4);
    return label;
}

// Any IPv4 address that is not loopback counts, link-local ones included; an interface with only
// IPv6 addresses does not.
bool hasUsableIpv4Address(const QNetworkInterface& networkInterface)
{
    const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
    return std::any_of(entries.cbegin(), entries.cend(), [](const QNetworkAddressEntry& entry) {
        const QHostAddress address = entry.ip();
        return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
    });
}

} // namespace

// The pages must be built before the connections below, because m_retryButton only exists once
// buildWelcomePage has run.
SetupWizard::SetupWizard(ApiClient* api, QWidget* parent) : QWizard(parent), m_api(api)
{
    setWindowTitle(tr("Set up Korvanta Tessaline PC"));
    setWindowIcon(QIcon(QStringLiteral(":/branding/tessaline.png")));
    setWizardStyle(QWizard::ModernStyle);
    setFixedSize(580, 460);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    setOption(QWizard::NoCancelButton, true);
    setButtonText(QWizard::BackButton, tr("Back"));
    setButtonText(QWizard::NextButton, tr("Next"));
    setButtonText(QWizard::FinishButton, tr("Finish setup"));

    addPage(buildWelcomePage());
    addPage(buildNamePage());
    addPage(buildDisplayPage());
    addPage(buildCheckPage());
    setStyleSheet(QString::fromUtf8(StyleSheet));

    // Parented to the wizard; it runs only while the display page is current.
    m_thumbnailTimer = new QTimer(this);
    m_thumbnailTimer->setInterval(ThumbnailIntervalMs);
    connect(m_thumbnailTimer, &QTimer::timeout, this, &SetupWizard::updateThumbnail);

    connect(this, &QWizard::currentIdChanged, this, &SetupWizard::onPageChanged);
    connect(m_api, &ApiClient::credentialsProvisioned, this, &SetupWizard::showLocalAccessReady);
    connect(m_api, &ApiClient::statusReceived, this, &SetupWizard::onStatusReceived);
    connect(m_api, &ApiClient::errorOccurred, this, &SetupWizard::onErrorOccurred);
    connect(m_retryButton, &QPushButton::clicked, m_api, &ApiClient::provisionCredentials);

    // validateCurrentPage also refuses to leave the welcome page until m_localAccessReady is set,
    // whatever the button state.
    button(QWizard::NextButton)->setEnabled(false);

    // The first request leaves once the caller has shown the wizard.
    if (m_api->hasCredentials()) {
        showLocalAccessReady();
        QTimer::singleShot(0, m_api, &ApiClient::requestStatus);
    } else {
        QTimer::singleShot(0, m_api, &ApiClient::provisionCredentials);
    }
}

QWizardPage* SetupWizard::buildWelcomePage()
{
    auto* page = new QWizardPage;
    QVBoxLayout* layout = pageLayout(page, QMargins(34, 28, 34, 20), 16);

    auto* logo = new QLabel;
    logo->setPixmap(QIcon(QStringLiteral(":/branding/tessaline.png")).pixmap(LogoSize, LogoSize));
    logo->setAlignment(Qt::AlignCenter);

    QLabel* title = pageLabel(tr("Let's get this workstation ready."), "pageTitle");
    title->setAlignment(Qt::AlignCenter);
    QLabel* body = pageLabel(tr("Tessaline shares the scanner display with phones and tablets "
                                "on the same clinic Wi-Fi network."),
                             "pageBody");
    body->setAlignment(Qt::AlignCenter);

    // The placeholder text stays until showLocalAccessReady or showLocalAccessError replaces it.
    m_statusLabel = new QLabel(tr("Preparing secure local access..."));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_retryButton = new QPushButton(tr("Retry"));
    // Hidden until showLocalAccessError reveals it; a click asks the client to provision
    // credentials again.
    m_retryButton->hide();

    layout->addStretch();
    layout->addWidget(logo);
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addSpacing(10);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_retryButton, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

QWizardPage* SetupWizard::buildNamePage()
{
    auto* page = new QWizardPage;
    QVBoxLayout* layout = pageLayout(page, QMargins(34, 40, 34, 24), 16);

    m_nameEdit = new QLineEdit;
    // The limit keeps the wizard and the settings dialog accepting names of the same length.
    m_nameEdit->setMaxLength(MaximumWorkstationNameLength);
    m_nameEdit->setText(defaultWorkstationName());
    m_nameEdit->selectAll();

    layout->addWidget(pageLabel(tr("What would you like to call this workstation?"), "pageTitle"));
    layout->addWidget(pageLabel(tr("This is the name shown on phones and tablets."), "pageBody"));
    layout->addWidget(m_nameEdit);
    layout->addStretch();
    return page;
}

QWizardPage* SetupWizard::buildDisplayPage()
{
    auto* page = new QWizardPage;
    QVBoxLayout* layout = pageLayout(page, QMargins(34, 22, 34, 16), 12);

    m_displayCombo = new QComboBox;
    m_previewLabel = new QLabel(tr("Display preview"));
    m_previewLabel->setObjectName(QStringLiteral("preview"));
    m_previewLabel->setAlignment(Qt::AlignCenter);
    // A large screenshot must not widen the page.
    m_previewLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The fixed height and the Ignored horizontal policy together fix the box that updateThumbnail
    // scales each screenshot into.
    m_previewLabel->setFixedHeight(PreviewHeight);

    layout->addWidget(pageLabel(tr("Which screen shows the scanner?"), "pageTitle"));
    layout->addWidget(
        pageLabel(tr("Choose the display connected to the ZK-4100V scanner."), "pageBody"));
    layout->addWidget(m_displayCombo);
    layout->addWidget(m_previewLabel);

    // Connected only after filling, so that filling grabs no screen.
    populateDisplays();
    // A change of selection refreshes the preview at once instead of waiting for the next timer
    // tick.
    connect(m_displayCombo, &QComboBox::currentIndexChanged, this, &SetupWizard::updateThumbnail);
    return page;
}

QWizardPage* SetupWizard::buildCheckPage()
{
    auto* page = new QWizardPage;
    QVBoxLayout* layout = pageLayout(page, QMargins(34, 24, 34, 18), 14);

    // The three lines stay empty until updateReadiness first runs on reaching the check page.
    m_serviceCheckLabel = checkLine();
    m_firewallCheckLabel = checkLine();
    m_networkCheckLabel = checkLine();

    layout->addWidget(pageLabel(tr("Check and finish"), "pageTitle"));
    layout->addWidget(
        pageLabel(tr("Tessaline checked the parts needed for local sharing."), "pageBody"));
    layout->addSpacing(6);
    layout->addWidget(m_serviceCheckLabel);
    layout->addWidget(m_firewallCheckLabel);
    layout->addWidget(m_networkCheckLabel);
    layout->addStretch();
    // This closing text is shown whatever the three checks report.
    layout->addWidget(pageLabel(tr("Ready. Open Korvanta Tessaline on your iPhone, iPad, or "
                                   "Android device and this workstation will appear "
                                   "automatically."),
                                "pageBody"));
    return page;
}

void SetupWizard::populateDisplays()
{
    // Items follow QGuiApplication::screens() order, which updateThumbnail relies on; each item's
    // data is the screen name that accept sends.
    addScreenItems(m_displayCombo, tr("Display %1 - %2 x %3"));
}

void SetupWizard::updateThumbnail()
{
    // The screen is taken by its position, as the chooser was filled.
    const int index = m_displayCombo->currentIndex();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The index is -1 when the chooser is empty, and it can also run past the list when screens
    // were removed after the chooser was filled.
    if (index < 0 || index >= screens.size()) {
        m_previewLabel->setText(tr("No display detected"));
        return;
    }
    // Window id 0 grabs the whole screen. Example: a 1920x1080 shot scaled into a 510x250 label
    // keeps its aspect ratio and comes out as 444x250.
    const QPixmap shot = screens[index]->grabWindow(0);
    m_previewLabel->setPixmap(
        shot.scaled(m_previewLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void SetupWizard::showLocalAccessReady()
{
    // Nothing in this class clears the flag again, so once it is set, later errors no longer touch
    // the welcome page.
    m_localAccessReady = true;
    m_statusLabel->setText(tr("Local access is ready."));
    m_statusLabel->setStyleSheet(QString::fromLatin1(ReadyStyleSheet));
    m_retryButton->hide();
    button(QWizard::NextButton)->setEnabled(true);
}

void SetupWizard::showLocalAccessError()
{
    m_statusLabel->setText(tr("The local service is not ready yet."));
    m_statusLabel->setStyleSheet(QString::fromLatin1(ErrorStyleSheet));
    m_retryButton->show();
    // Next stays disabled until a retry or a status reply succeeds.
    button(QWizard::NextButton)->setEnabled(false);
}

// Any status reply of the shared client counts, whoever asked for it.
void SetupWizard::onStatusReceived()
{
    // A reply proves the service answered; like m_localAccessReady, this flag is never cleared.
    m_serviceRunning = true;
    showLocalAccessReady();
    // On other pages the check lines are not visible; onPageChanged fills them when the check page
    // is reached.
    if (currentId() == CheckPage)
        updateReadiness();
}

// Once local access is ready, later errors are the main window's to report.
void SetupWizard::onErrorOccurred()
{
    if (!m_localAccessReady)
        showLocalAccessError();
}

void SetupWizard::onPageChanged(int id)
{
    // Showing the display page grabs a preview at once and then every ThumbnailIntervalMs; leaving
    // it stops the timer.
    if (id == DisplayPage) {
        updateThumbnail();
        m_thumbnailTimer->start();
        return;
    }
    m_thumbnailTimer->stop();
    // The checks first show the current flags, and the status reply then runs updateReadiness
    // again through onStatusReceived.
    if (id == CheckPage) {
        updateReadiness();
        m_api->requestStatus();
    }
}

bool SetupWizard::validateCurrentPage()
{
    switch (currentId()) {
    case WelcomePage:
        // Returns false without a message while local access is not ready.
        return m_localAccessReady;
    case NamePage: {
        const QString name = normalizedWorkstationName(m_nameEdit->text());
        if (name.isEmpty()) {
            QMessageBox::warning(this, tr("Workstation name"),
                                 tr("Enter a name for this workstation."));
            m_nameEdit->setFocus();
            return false;
        }
        // The normalized name is written back into the field, so what the user sees is what accept
        // sends.
        m_nameEdit->setText(name);
        return QWizard::validateCurrentPage();
    }
    default:
        return QWizard::validateCurrentPage();
    }
}

void SetupWizard::accept()
{
    // With no screens the chooser has no current item, so the output name is empty.
    const QString outputName = m_displayCombo->currentData().toString();
    const QString workstationName = normalizedWorkstationName(m_nameEdit->text());
    // Emitted before QWizard::accept, so receivers on direct connections run while the wizard is
    // still open.
    emit setupCompleted(workstationName, outputName);
    QWizard::accept();
}

// Setup cannot be cancelled: Esc does nothing.
void SetupWizard::reject() {}

// Neither the title-bar button nor Alt+F4 closes the wizard.
void SetupWizard::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void SetupWizard::updateReadiness()
{
    // Only the service line uses a stored flag; the firewall and network lines are queried again
    // on each call, so every run can block for up to FirewallQueryTimeoutMs.
    setCheckStatus(m_serviceCheckLabel, m_serviceRunning, tr("Sharing service is running"),
                   tr("Sharing service needs attention"));
    setCheckStatus(m_firewallCheckLabel, firewallRulePresent(), tr("Windows Firewall is ready"),
                   tr("Windows Firewall rule was not found"));
    setCheckStatus(m_networkCheckLabel, localNetworkReachable(), tr("Clinic network is reachable"),
                   tr("Connect this workstation to the clinic network"));
}

void SetupWizard::setCheckStatus(QLabel* label, bool ok, const QString& okText,
                                 const QString& problemText)
{
    label->setText(ok ? okText : problemText);
    label->setStyleSheet(QString::fromLatin1(ok ? CheckOkStyleSheet : CheckProblemStyleSheet));
}

// Blocks for up to the time-out; a netsh still running is killed when the
// process object goes.
bool SetupWizard::firewallRulePresent() const
{
    const QString program = FirewallTool::program();
    // Without a program from FirewallTool the rule counts as missing, and no process is started.
    if (program.isEmpty())
        return false;
    QProcess netsh;
    FirewallTool::hideConsoleWindow(netsh);
    const QString ruleName = QString::fromLatin1(FirewallRuleName);
    // Each argument is passed separately, so the rule name reaches netsh as a single name=
    // argument even though it contains spaces.
    netsh.start(program,
                {QStringLiteral("advfirewall"), QStringLiteral("firewall"), QStringLiteral("show"),
                 QStringLiteral("rule"), QStringLiteral("name=") + ruleName},
                QIODeviceBase::ReadWrite);
    // waitForFinished also returns false when the process never started, so both a start failure
    // and a timeout count as a missing rule.
    if (!netsh.waitForFinished(FirewallQueryTimeoutMs))
        return false;
    // Output is decoded with the local 8-bit code page; the exit code is not read, and the rule
    // counts as present whenever its name appears in the output.
    return QString::fromLocal8Bit(netsh.readAllStandardOutput())
        .contains(ruleName, Qt::CaseInsensitive);
}

bool SetupWizard::localNetworkReachable() const
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return std::any_of(
        interfaces.cbegin(), interfaces.cend(), [](const QNetworkInterface& networkInterface) {
            // Only the up and loopback flags are kept: up and loopback gives both bits, and down
            // gives neither, so only an up, non-loopback interface equals IsUp.
            const auto flags = networkInterface.flags() &
                               (QNetworkInterface::IsUp | QNetworkInterface::IsLoopBack);
            return flags == QNetworkInterface::IsUp && hasUsableIpv4Address(networkInterface);
        });
}

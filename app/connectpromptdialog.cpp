/*
 * Shows a modal, always-on-top prompt with a device's name and verification code, a remember
 * option and a countdown that ends in a deny. The Deny and Allow buttons, Escape through reject(),
 * closing the window and the timer reaching zero all lead to finishDecision. There m_decided makes
 * decisionMade fire at most once per dialog, and remember can only be true together with allow.
 * The constructor creates m_rememberCheck and m_timer before any of those paths can run, because
 * finishDecision uses both.
 */
#include "connectpromptdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Upper bound of the countdown. The constructor clamps secondsLeft into 1..60, so an expiry of 0
// or less still gives one second and 300 gives 60.
constexpr int LongestCountdownSeconds = 60;

// Each selector is keyed by an object name set in the constructor, so renaming a widget silently
// drops its style.
const char* const PromptStyleSheet =
    "QDialog { background: #F5F8FA; color: #183244; font-family: \"Segoe UI\"; "
    "font-size: 13px; }\n"
    "QLabel#deviceName { color: #102D40; font-size: 22px; font-weight: 600; }\n"
    "QLabel#verificationCode { color: #102D40; font-size: 40px; font-weight: 700; "
    "letter-spacing: 8px; }\n"
    "QLabel#countdown { color: #607787; font-size: 12px; }\n"
    "QCheckBox#rememberDevice { min-height: 30px; padding: 5px 10px; background: #FFFFFF; "
    "color: #183244; border: 1px solid #AABBC6; border-radius: 5px; spacing: 10px; "
    "font-weight: 600; }\n"
    "QCheckBox#rememberDevice:hover { background: #EDF4F8; border-color: #176CB4; }\n"
    "QCheckBox#rememberDevice::indicator { width: 20px; height: 20px; }\n"
    "QPushButton { min-width: 112px; min-height: 35px; border-radius: 5px; font-weight: 600; }\n"
    "QPushButton#denyButton { background: #FFFFFF; color: #9B1C1C; border: 1px solid #D3A3A3; }\n"
    "QPushButton#denyButton:hover { background: #FFF1F1; border-color: #B94A4A; }\n"
    "QPushButton#allowButton { background: #176CB4; color: #FFFFFF; border: 1px solid #176CB4; "
    "}\n"
    "QPushButton#allowButton:hover { background: #125B98; }";

// Device data may look like markup; it is always shown literally.
QLabel* plainLabel(const QString& text, const QString& objectName, QWidget* parent)
{
    // Each label made here is centred and styled through objectName. The advice label passes an
    // empty name, which matches no selector and gets only the dialog-wide style.
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The clamp sits in the initializer so the first updateCountdown already shows the bounded value.
ConnectPromptDialog::ConnectPromptDialog(const QString& deviceName, const QString& verificationCode,
                                         int secondsLeft, QWidget* parent)
    : QDialog(parent), m_secondsLeft(std::clamp(secondsLeft, 1, LongestCountdownSeconds))
{
    setWindowTitle(tr("Approve device"));
    // Application modality blocks input to the application's other windows while the prompt is up,
    // and the stay-on-top flag keeps it above other programs.
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The size is fixed, so a long device name wraps inside this width rather than widening the
    // dialog.
    setFixedSize(440, 320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(12);

    QLabel* nameLabel = plainLabel(deviceName, QStringLiteral("deviceName"), this);
    nameLabel->setWordWrap(true);
    layout->addWidget(nameLabel);

    auto* requestLabel = new QLabel(tr("wants to connect to this workstation."), this);
    requestLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(requestLabel);

    QLabel* codeLabel = plainLabel(verificationCode, QStringLiteral("verificationCode"), this);
    // Reserves room for the large code font set in the style sheet.
    codeLabel->setMinimumHeight(64);
    layout->addWidget(codeLabel);

    QLabel* adviceLabel = plainLabel(
        tr("Check this code matches the one shown on the device. If it does not, choose Deny."),
        QString(), this);
    adviceLabel->setWordWrap(true);
    layout->addWidget(adviceLabel);

    m_rememberCheck = new QCheckBox(tr("Remember this device"), this);
    m_rememberCheck->setObjectName(QStringLiteral("rememberDevice"));
    m_rememberCheck->setMinimumWidth(230);
    m_rememberCheck->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_rememberCheck, 0, Qt::AlignCenter);

    auto* denyButton = new QPushButton(tr("Deny"), this);
    denyButton->setObjectName(QStringLiteral("denyButton"));
    // As the default button, Deny takes Enter even while the remember checkbox has focus.
    denyButton->setDefault(true);
    auto* allowButton = new QPushButton(tr("Allow"), this);
    allowButton->setObjectName(QStringLiteral("allowButton"));
    // Only the pointer can allow: Enter and Space always reach Deny.
    allowButton->setFocusPolicy(Qt::NoFocus);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(denyButton);
    buttonRow->addSpacing(18);
    buttonRow->addWidget(allowButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    m_countdownLabel = new QLabel(this);
    m_countdownLabel->setObjectName(QStringLiteral("countdown"));
    m_countdownLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_countdownLabel);

    setStyleSheet(QString::fromLatin1(PromptStyleSheet));

    // Both buttons go through finishDecision rather than accept() or reject(), so the
    // single-signal guard and the remember rule apply to them.
    connect(denyButton, &QPushButton::clicked, this, [this] { finishDecision(false); });
    connect(allowButton, &QPushButton::clicked, this, [this] { finishDecision(true); });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ConnectPromptDialog::countDown);
    // Filling the label before start() shows the full count at once instead of an empty label for
    // the first second.
    updateCountdown();
    m_timer->start();

    denyButton->setFocus(Qt::OtherFocusReason);
}

// Escape and any caller of reject() end up here, so they count as a deny and still emit
// decisionMade instead of only hiding the dialog.
void ConnectPromptDialog::reject()
{
    finishDecision(false);
}

// Closing from the title bar is a deny; if a decision was already made, finishDecision returns
// without emitting again.
void ConnectPromptDialog::closeEvent(QCloseEvent* event)
{
    finishDecision(false);
    event->accept();
}

void ConnectPromptDialog::updateCountdown()
{
    // With m_secondsLeft at 5 this reads "Denying in 5s".
    m_countdownLabel->setText(tr("Denying in %1s").arg(m_secondsLeft));
}

// Each one-second tick takes one off before checking. A prompt built with 3 shows 3, then 2, then
// 1, and the third tick reaches 0 and denies.
void ConnectPromptDialog::countDown()
{
    --m_secondsLeft;
    if (m_secondsLeft > 0)
        updateCountdown();
    else
        finishDecision(false);
}

// m_decided is set before the emit, so a receiver that rejects or closes this dialog re-enters and
// returns at once. The timer stops so no later tick can deny. A receiver may call deleteLater,
// which waits for the event loop, so done() still runs on a live object.
void ConnectPromptDialog::finishDecision(bool allow)
{
    if (m_decided)
        return;
    m_decided = true;
    m_timer->stop();
    // A checked box with Deny still reports remember as false.
    const bool remember = allow && m_rememberCheck->isChecked();
    emit decisionMade(allow, remember);
    done(allow ? QDialog::Accepted : QDialog::Rejected);
}

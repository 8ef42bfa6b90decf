/*
 * Builds the modal settings dialog from a host configuration object and sends the edited values
 * back through ApiClient. The constructor lays out two tabs whose group builders read the
 * configuration into member widgets; save and extraSettings later read those same widgets. The
 * helpers in the anonymous namespace translate between the host's encoding (text switches such as
 * "enabled"/"disabled", numbers as decimal text, bitrate in kilobits) and widget state. The
 * maintenance buttons call the client as soon as they are clicked, independent of Save or Cancel.
 */
#include "settingsdialog.h"

#include "apiclient.h"
#include "screenchooser.h"
#include "workstationname.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The configured bitrate is divided by this for display and multiplied on save: 20000 shows as 20
// Mbps and is saved back as 20000, while 20500 also shows as 20, because integer division drops
// the remainder, and is saved as 20000.
constexpr int KilobitsPerMegabit = 1000;
// Upper end of the bitrate spin box; 0, the lower end, is shown as the "No limit" entry.
constexpr int MaximumBitrateMegabits = 1000;

// Applied to the whole dialog; the settingsTitle, settingsHelp and primaryButton selectors match
// object names set by the builders below.
const char* const StyleSheet =
    R"(QDialog { background: #F5F8FA; color: #183244; font-family: "Segoe UI"; font-size: 13px; }
QLabel#settingsTitle { color: #102D40; font-size: 18px; font-weight: 600; }
QLabel#settingsHelp { color: #516B7B; font-size: 12px; }
QGroupBox { margin-top: 12px; padding: 14px 12px 10px 12px; border: 1px solid #C7D4DC; border-radius: 5px; font-weight: 600; color: #102D40; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 5px; background: #F5F8FA; }
QTabWidget::pane { border: 1px solid #C7D4DC; background: #F5F8FA; }
QTabBar::tab { min-width: 110px; min-height: 32px; padding: 0 14px; background: #E8EFF3; color: #405867; border: 1px solid #C7D4DC; }
QTabBar::tab:selected { background: #FFFFFF; color: #102D40; font-weight: 600; }
QLineEdit, QComboBox, QSpinBox { min-height: 34px; padding: 0 10px; background: #FFFFFF; color: #183244; border: 1px solid #B8C8D2; border-radius: 5px; }
QLineEdit:focus, QComboBox:focus, QSpinBox:focus { border-color: #176CB4; }
QCheckBox { min-height: 28px; spacing: 10px; color: #183244; font-weight: 600; }
QCheckBox::indicator { width: 20px; height: 20px; }
QPushButton { min-height: 32px; padding: 0 14px; background: #FFFFFF; color: #183244; border: 1px solid #B8C8D2; border-radius: 5px; }
QPushButton:hover { background: #EDF4F8; }
QPushButton#primaryButton { background: #176CB4; border-color: #176CB4; color: #FFFFFF; font-weight: 600; }
QPushButton#primaryButton:hover { background: #125B98; })";

// A switch of the host's configuration: a JSON boolean, or a text such as
// "enabled"; anything without text falls back.
bool configEnabled(const QJsonObject& config, const QString& key, bool fallback)
{
    // A missing key yields an undefined value, which is neither a boolean nor a string, so its
    // text is empty and the fallback is returned.
    const QJsonValue value = config.value(key);
    if (value.isBool())
        return value.toBool();
    // Example: " Enabled " becomes "enabled" and counts as on; any other non-empty text, such as
    // "off" or "yes", counts as off rather than falling back.
    const QString text = value.toString().trimmed().toLower();
    if (text.isEmpty())
        return fallback;
    return text == u"enabled" || text == u"true" || text == u"1";
}

// Hosts keep numbers as decimal text, but a whole JSON number is read too, so
// that a configuration this dialog wrote survives the next save unchanged.
int configInteger(const QJsonObject& config, const QString& key)
{
    // A missing key or non-numeric text gives 0, which the bitrate spin box shows as "No limit"
    // and the encryption chooser finds as its first entry.
    const QJsonValue value = config.value(key);
    return value.isDouble() ? value.toInt() : value.toString().toInt();
}

QString switchText(const QCheckBox* check)
{
    // Writes a switch in the text form that configEnabled reads back as on or off.
    return check->isChecked() ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

// Keeps the first entry current when no entry holds the value.
void selectData(QComboBox* chooser, const QVariant& data)
{
    // findData compares QVariants, so the looked-up value must have the same type as the stored
    // item data: strings for the display and encoder choosers, ints for the encryption chooser.
    const int index = chooser->findData(data);
    if (index >= 0)
        chooser->setCurrentIndex(index);
}

QCheckBox* switchCheck(const QString& text, const QJsonObject& config, const QString& key,
                       bool fallback)
{
    // Created without a parent; adding it to a group's layout reparents it to that group.
    auto* check = new QCheckBox(text);
    check->setChecked(configEnabled(config, key, fallback));
    return check;
}

QFormLayout* formLayout(QGroupBox* group, int verticalSpacing)
{
    // The layout is installed on the group, so form rows added to it appear inside that group box.
    auto* layout = new QFormLayout(group);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(verticalSpacing);
    return layout;
}

QWidget* tabPage(const QList<QGroupBox*>& groups)
{
    // The groups are stacked top to bottom; the closing stretch keeps them at the top when the tab
    // is taller than its content.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 14, 12, 12);
    layout->setSpacing(12);
    for (QGroupBox* group : groups)
        layout->addWidget(group);
    layout->addStretch();
    return page;
}

} // namespace

// m_api is set in the initializer list before the tabs are built, because buildMaintenanceGroup
// connects its buttons to it. Each builder assigns its member widgets, which save relies on.
SettingsDialog::SettingsDialog(ApiClient* api, const QJsonObject& config, QWidget* parent)
    : QDialog(parent), m_api(api)
{
    setWindowTitle(tr("IT settings"));
    setWindowIcon(QIcon(QStringLiteral(":/branding/tessaline.png")));
    setModal(true);
    setFixedSize(600, 570);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 24, 26, 20);
    layout->setSpacing(18);

    auto* title = new QLabel(tr("Workstation settings"));
    title->setObjectName(QStringLiteral("settingsTitle"));
    layout->addWidget(title);

    auto* tabs = new QTabWidget;
    // Tab order follows insertion: General first, then Advanced.
    tabs->addTab(buildGeneralTab(config), tr("General"));
    tabs->addTab(buildAdvancedTab(config), tr("Advanced"));
    // A stretch factor of 1 gives the tabs all the height the title and buttons leave free.
    layout->addWidget(tabs, 1);
    layout->addWidget(buildButtonBox());

    setStyleSheet(QString::fromUtf8(StyleSheet));
}

QWidget* SettingsDialog::buildGeneralTab(const QJsonObject& config)
{
    return tabPage(
        {buildIdentityGroup(config), buildAudioGroup(config), buildRemoteControlGroup(config)});
}

QWidget* SettingsDialog::buildAdvancedTab(const QJsonObject& config)
{
    return tabPage({buildStreamingGroup(config), buildMaintenanceGroup()});
}

QGroupBox* SettingsDialog::buildIdentityGroup(const QJsonObject& config)
{
    auto* group = new QGroupBox(tr("Identity and display"));
    QFormLayout* layout = formLayout(group, 14);

    // A configured name is shown as the host holds it, even when empty.
    const QJsonValue name = config.value(QStringLiteral("tessaline_name"));
    // The length limit also caps what setText below can load from the configuration.
    m_nameEdit = new QLineEdit;
    m_nameEdit->setMaxLength(MaximumWorkstationNameLength);
    m_nameEdit->setText(name.isString() ? name.toString() : defaultWorkstationName());
    // With the whole name selected, typing replaces it instead of appending to it.
    m_nameEdit->selectAll();
    layout->addRow(tr("Workstation name"), m_nameEdit);

    m_displayCombo = new QComboBox;
    // Each item's data is the screen's name, and the saved choice is found by that name rather
    // than by position. If the stored name matches no current screen, or none is configured, the
    // first screen stays selected and is the one a save writes.
    addScreenItems(m_displayCombo, tr("Display %1 - %2 x %3"));
    selectData(m_displayCombo, config.value(QStringLiteral("output_name")).toString());
    layout->addRow(tr("Sharing display"), m_displayCombo);
    return group;
}

QGroupBox* SettingsDialog::buildAudioGroup(const QJsonObject& config)
{
    auto* group = new QGroupBox(tr("Session audio"));
    auto* layout = new QVBoxLayout(group);
    // Audio is off when the configuration holds no usable switch, while the three remote-control
    // inputs below default to on.
    m_audioCheck = switchCheck(tr("Allow sound on connected devices"), config,
                               QStringLiteral("stream_audio"), false);
    layout->addWidget(m_audioCheck);

    auto* help = new QLabel(tr("Turn this off to keep all session sound on the workstation."));
    help->setObjectName(QStringLiteral("settingsHelp"));
    help->setWordWrap(true);
    layout->addWidget(help);
    return group;
}

QGroupBox* SettingsDialog::buildRemoteControlGroup(const QJsonObject& config)
{
    auto* group = new QGroupBox(tr("Remote control"));
    auto* layout = new QVBoxLayout(group);
    m_keyboardCheck =
        switchCheck(tr("Allow keyboard control"), config, QStringLiteral("keyboard"), true);
    m_mouseCheck = switchCheck(tr("Allow mouse control"), config, QStringLiteral("mouse"), true);
    m_penTouchCheck = switchCheck(tr("Allow pen and touch input"), config,
                                  QStringLiteral("native_pen_touch"), true);
    layout->addWidget(m_keyboardCheck);
    layout->addWidget(m_mouseCheck);
    layout->addWidget(m_penTouchCheck);
    return group;
}

QGroupBox* SettingsDialog::buildStreamingGroup(const QJsonObject& config)
{
    auto* group = new QGroupBox(tr("Streaming"));
    QFormLayout* layout = formLayout(group, 12);

    m_encoderCombo = new QComboBox;
    // Automatic carries an empty string, so a missing, empty or unknown encoder value leaves it
    // selected: missing and empty text match its data, and an unknown value matches nothing, so
    // the first entry stays current.
    m_encoderCombo->addItem(tr("Automatic (Recommended)"), QString());
    m_encoderCombo->addItem(tr("NVIDIA NVENC"), QStringLiteral("nvenc"));
    m_encoderCombo->addItem(tr("Intel Quick Sync"), QStringLiteral("qsv"));
    m_encoderCombo->addItem(tr("AMD AMF"), QStringLiteral("amd"));
    m_encoderCombo->addItem(tr("Software (compatibility)"), QStringLiteral("software"));
    selectData(m_encoderCombo, config.value(QStringLiteral("encoder")).toString());
    layout->addRow(tr("Video encoder"), m_encoderCombo);

    m_bitrateSpin = new QSpinBox;
    // QSpinBox clamps values outside this range, so a configured 1500000 (1500 Mbps) is shown and
    // saved back as 1000 Mbps.
    m_bitrateSpin->setRange(0, MaximumBitrateMegabits);
    m_bitrateSpin->setSuffix(tr(" Mbps"));
    // The special text replaces the number only at the minimum, 0.
    m_bitrateSpin->setSpecialValueText(tr("No limit"));
    m_bitrateSpin->setValue(configInteger(config, QStringLiteral("max_bitrate")) /
                            KilobitsPerMegabit);
    layout->addRow(tr("Maximum bitrate"), m_bitrateSpin);

    m_encryptionCombo = new QComboBox;
    // Item data is the int mode the host stores; the entries' order and the values 0 to 2 are kept
    // together.
    m_encryptionCombo->addItem(tr("Off (best compatibility)"), 0);
    m_encryptionCombo->addItem(tr("When supported"), 1);
    m_encryptionCombo->addItem(tr("Required"), 2);
    // configInteger returns an int, which matches the int item data in findData.
    selectData(m_encryptionCombo, configInteger(config, QStringLiteral("lan_encryption_mode")));
    layout->addRow(tr("LAN video encryption"), m_encryptionCombo);
    return group;
}

QGroupBox* SettingsDialog::buildMaintenanceGroup()
{
    auto* group = new QGroupBox(tr("Maintenance"));
    auto* layout = new QHBoxLayout(group);
    auto* restartButton = new QPushButton(tr("Restart sharing service"));
    auto* resetButton = new QPushButton(tr("Reset display settings"));
    layout->addWidget(restartButton);
    layout->addWidget(resetButton);
    // clicked(bool) connects to slots that take fewer arguments; each click reaches the client at
    // once, whether or not the dialog is later saved.
    connect(restartButton, &QPushButton::clicked, m_api, &ApiClient::restartSharing);
    connect(resetButton, &QPushButton::clicked, m_api, &ApiClient::resetDisplaySettings);
    return group;
}

QDialogButtonBox* SettingsDialog::buildButtonBox()
{
    // The standard button texts are replaced so that the dialog's own translations supply them.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QPushButton* saveButton = buttons->button(QDialogButtonBox::Save);
    saveButton->setText(tr("Save"));
    saveButton->setObjectName(QStringLiteral("primaryButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Accepting runs save instead of QDialog::accept, so an invalid name keeps the dialog open;
    // save calls accept itself.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

void SettingsDialog::save()
{
    // The normalized name is what gets checked and sent; an empty result shows the warning, and
    // focus returns to the name field so it can be corrected.
    const QString name = normalizedWorkstationName(m_nameEdit->text());
    if (name.isEmpty()) {
        QMessageBox::warning(this, tr("Workstation name"),
                             tr("Enter a name for this workstation."));
        m_nameEdit->setFocus();
        return;
    }
    // With no screens the chooser has no current item, so its data converts to an empty string for
    // the output name.
    m_api->setWorkstationSettings(name, m_displayCombo->currentData().toString(),
                                  m_audioCheck->isChecked(), extraSettings());
    accept();
}

QJsonObject SettingsDialog::extraSettings() const
{
    // Switches go out as text and the encoder as a string, empty meaning automatic; bitrate and
    // encryption mode go out as JSON numbers, the bitrate in kilobits (for example, 35 Mbps is
    // sent as 35000).
    return {
        {QStringLiteral("keyboard"), switchText(m_keyboardCheck)},
        {QStringLiteral("mouse"), switchText(m_mouseCheck)},
        {QStringLiteral("native_pen_touch"), switchText(m_penTouchCheck)},
        {QStringLiteral("encoder"), m_encoderCombo->currentData().toString()},
        {QStringLiteral("max_bitrate"), m_bitrateSpin->value() * KilobitsPerMegabit},
        {QStringLiteral("lan_encryption_mode"), m_encryptionCombo->currentData().toInt()},
    };
}

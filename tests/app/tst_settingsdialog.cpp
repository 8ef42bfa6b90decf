/*
 * Drives SettingsDialog against a local test host. Each case builds the dialog from a JSON
 * configuration, then checks what its widgets show or what the dialog sends when saved, cancelled
 * or used. The fixture starts the host and provides credentials once. init gives each test a fresh
 * ApiClient and clears the recorded requests, so configWritten and writtenConfig see only that
 * test's traffic. Widgets are found by their visible text, and the _data rows cover how each key
 * is parsed, where it falls back and how a save rewrites what it read.
 */
#include "apiclient.h"
#include "hostfixture.h"
#include "messageboxcatcher.h"
#include "settingsdialog.h"
#include "workstationname.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The three input switches are parsed alike; switches gives all of them the same value as
// stream_audio, which differs only in its fallback.
const QStringList InputSwitchKeys{"keyboard", "mouse", "native_pen_touch"};

// The nine keys a save writes, as the host's configuration holds them.
const QStringList SavedKeys{"tessaline_name", "output_name", "stream_audio",
                            "keyboard",       "mouse",       "native_pen_touch",
                            "encoder",        "max_bitrate", "lan_encryption_mode"};

// Returns the first combo box whose items include the given text, or null; the encoder and
// encryption combos are told apart by one item each of them owns.
QComboBox* comboHolding(const SettingsDialog& dialog, const QString& itemText)
{
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        if (combo->findText(itemText) >= 0)
            return combo;
    }
    return nullptr;
}

// The display combo is the one that holds neither the encoder's marker item nor the encryption's;
// with no screens it is empty and still matches, because findText then fails for both.
QComboBox* displayCombo(const SettingsDialog& dialog)
{
    for (QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        if (combo->findText(QStringLiteral("Automatic (Recommended)")) < 0 &&
            combo->findText(QStringLiteral("Required")) < 0)
            return combo;
    }
    return nullptr;
}

QComboBox* encoderCombo(const SettingsDialog& dialog)
{
    return comboHolding(dialog, QStringLiteral("Automatic (Recommended)"));
}

QComboBox* encryptionCombo(const SettingsDialog& dialog)
{
    return comboHolding(dialog, QStringLiteral("Required"));
}

// The name field; the spin box's own line edit carries an object name.
QLineEdit* nameEdit(const SettingsDialog& dialog)
{
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (edit->objectName().isEmpty())
            return edit;
    }
    return nullptr;
}

// Matches the label exactly and returns null when no check box carries it; button below works the
// same way for push buttons.
QCheckBox* checkBox(const SettingsDialog& dialog, const QString& text)
{
    for (QCheckBox* check : dialog.findChildren<QCheckBox*>()) {
        if (check->text() == text)
            return check;
    }
    return nullptr;
}

QPushButton* button(const SettingsDialog& dialog, const QString& text)
{
    for (QPushButton* pushButton : dialog.findChildren<QPushButton*>()) {
        if (pushButton->text() == text)
            return pushButton;
    }
    return nullptr;
}

QJsonObject withValue(const QString& key, const QJsonValue& value)
{
    QJsonObject config;
    config.insert(key, value); // an undefined value leaves the key out
    return config;
}

// Reduces a body to the nine saved keys and serialises it compactly, so comparisons ignore other
// keys but still tell a JSON number 20000 from the text "20000". QJsonObject keeps its keys
// sorted, so the insertion order does not matter.
QByteArray savedPart(const QJsonObject& body)
{
    QJsonObject part;
    for (const QString& key : SavedKeys) {
        if (body.contains(key))
            part.insert(key, body.value(key));
    }
    return QJsonDocument(part).toJson(QJsonDocument::Compact);
}

} // namespace

class SettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void switches_data();
    void switches();
    void bitrate_data();
    void bitrate();
    void encryption_data();
    void encryption();
    void encoder_data();
    void encoder();
    void workstationName_data();
    void workstationName();
    void outputName_data();
    void outputName();

    void saveSendsEveryKey_data();
    void saveSendsEveryKey();
    void saveSendsEditedValues();
    void emptyNameWarnsAndSendsNothing();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void maintenanceButtonsActAtOnce();
    void noScreensKeepsHostOutput();

private:
    QJsonObject writtenConfig();
    bool configWritten() const;
    void settle();

    HostFixture m_fixture;
    // Rebuilt in init for every test, so no client state carries over from one dialog to the next.
    std::unique_ptr<ApiClient> m_api;
};

void SettingsDialogTest::initTestCase()
{
    // Runs once for the whole class; if either step fails, no test function runs.
    QVERIFY(m_fixture.startHost());
    QVERIFY(m_fixture.provideCredentials());
}

void SettingsDialogTest::init()
{
    m_api = std::make_unique<ApiClient>();
    QVERIFY(m_api->hasCredentials());
    m_fixture.host().clearRequests();
}

bool SettingsDialogTest::configWritten() const
{
    // Matches a whole request line, so only a POST to exactly this path counts.
    return m_fixture.requestLines().contains(QStringLiteral("POST /api/config"));
}

// A status request sent after the action has reached the host, so a write the
// action had sent would have been recorded too.
void SettingsDialogTest::settle()
{
    m_api->requestStatus();
    // QTRY_VERIFY keeps the event loop running while it polls, up to its default timeout of five
    // seconds.
    QTRY_VERIFY(m_fixture.requestLines().contains(QStringLiteral("GET /api/status")));
}

QJsonObject SettingsDialogTest::writtenConfig()
{
    // Returns the body of the first config write recorded, or an empty object when none was sent,
    // whose savedPart is {}.
    for (const RecordedRequest& request : m_fixture.host().requests()) {
        if (request.method == "POST" && request.path == u"/api/config")
            return QJsonDocument::fromJson(request.body).object();
    }
    return {};
}

void SettingsDialogTest::switches_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("input");

    // Text counts as on when, trimmed and in any case, it reads enabled, true or 1, and JSON true
    // counts as on too. Any other text, such as yes or on, and JSON false turn the switch off. A
    // JSON number, blank text, null or a missing key fall back: off for sound, on for the three
    // input switches.
    QTest::newRow("enabled") << QJsonValue("enabled") << true << true;
    QTest::newRow("any case, blanks around") << QJsonValue("  EnAbLeD ") << true << true;
    QTest::newRow("true text") << QJsonValue("true") << true << true;
    QTest::newRow("one text") << QJsonValue("1") << true << true;
    QTest::newRow("JSON true") << QJsonValue(true) << true << true;
    QTest::newRow("disabled") << QJsonValue("disabled") << false << false;
    QTest::newRow("yes") << QJsonValue("yes") << false << false;
    QTest::newRow("on") << QJsonValue("on") << false << false;
    QTest::newRow("JSON false") << QJsonValue(false) << false << false;
    QTest::newRow("JSON number one falls back") << QJsonValue(1) << false << true;
    QTest::newRow("blanks fall back") << QJsonValue("   ") << false << true;
    QTest::newRow("null falls back") << QJsonValue(QJsonValue::Null) << false << true;
    QTest::newRow("missing falls back") << QJsonValue(QJsonValue::Undefined) << false << true;
}

void SettingsDialogTest::switches()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, audio);
    QFETCH(bool, input);

    QJsonObject config = withValue(QStringLiteral("stream_audio"), value);
    for (const QString& key : InputSwitchKeys)
        config.insert(key, value);
    // The widgets hold the parsed values right after construction; no show or event loop is needed
    // before the checks.
    SettingsDialog dialog(m_api.get(), config, nullptr);

    QCOMPARE(checkBox(dialog, QStringLiteral("Allow sound on connected devices"))->isChecked(),
             audio);
    QCOMPARE(checkBox(dialog, QStringLiteral("Allow keyboard control"))->isChecked(), input);
    QCOMPARE(checkBox(dialog, QStringLiteral("Allow mouse control"))->isChecked(), input);
    QCOMPARE(checkBox(dialog, QStringLiteral("Allow pen and touch input"))->isChecked(), input);
}

void SettingsDialogTest::bitrate_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");

    // The value is divided by 1000 with the fraction dropped, so 1500 becomes 1. Results of zero
    // or below show as No limit, and results above 1000 are held at 1000. Only text or a whole
    // JSON number that fits in 32 bits is read; anything else falls back to No limit.
    QTest::newRow("20000") << QJsonValue("20000") << QStringLiteral("20 Mbps");
    QTest::newRow("1500 drops the fraction") << QJsonValue("1500") << QStringLiteral("1 Mbps");
    QTest::newRow("999") << QJsonValue("999") << QStringLiteral("No limit");
    QTest::newRow("-1000") << QJsonValue("-1000") << QStringLiteral("No limit");
    QTest::newRow("above the range") << QJsonValue("10000000") << QStringLiteral("1000 Mbps");
    QTest::newRow("not a number") << QJsonValue("fast") << QStringLiteral("No limit");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("No limit");
    QTest::newRow("whole JSON number") << QJsonValue(35000) << QStringLiteral("35 Mbps");
    QTest::newRow("JSON number with a fraction")
        << QJsonValue(20000.5) << QStringLiteral("No limit");
    QTest::newRow("JSON number beyond 32 bits") << QJsonValue(1e12) << QStringLiteral("No limit");
}

void SettingsDialogTest::bitrate()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);

    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("max_bitrate"), value), nullptr);
    // The bitrate spin box is the only QSpinBox child, so findChild picks it; text() includes the
    // suffix or the No limit label.
    QCOMPARE(dialog.findChild<QSpinBox*>()->text(), shown);
}

void SettingsDialogTest::encryption_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");

    const QString off = QStringLiteral("Off (best compatibility)");
    // Modes 0 to 2 select Off, When supported and Required; any other value, non-numeric text or
    // fractional number selects Off.
    QTest::newRow("0") << QJsonValue("0") << off;
    QTest::newRow("1") << QJsonValue("1") << QStringLiteral("When supported");
    QTest::newRow("2") << QJsonValue("2") << QStringLiteral("Required");
    QTest::newRow("3") << QJsonValue("3") << off;
    QTest::newRow("abc") << QJsonValue("abc") << off;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << off;
    QTest::newRow("whole JSON number") << QJsonValue(2) << QStringLiteral("Required");
    QTest::newRow("JSON number with a fraction") << QJsonValue(1.5) << off;
    QTest::newRow("JSON number out of the list") << QJsonValue(3) << off;
}

void SettingsDialogTest::encryption()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);

    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("lan_encryption_mode"), value),
                          nullptr);
    QCOMPARE(encryptionCombo(dialog)->currentText(), shown);
}

void SettingsDialogTest::encoder_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");

    const QString automatic = QStringLiteral("Automatic (Recommended)");
    // Only the exact lower-case keys pick an encoder; anything else, including NVENC in capitals,
    // selects Automatic, which a save sends as empty text.
    QTest::newRow("nvenc") << QJsonValue("nvenc") << QStringLiteral("NVIDIA NVENC");
    QTest::newRow("qsv") << QJsonValue("qsv") << QStringLiteral("Intel Quick Sync");
    QTest::newRow("amd") << QJsonValue("amd") << QStringLiteral("AMD AMF");
    QTest::newRow("software") << QJsonValue("software")
                              << QStringLiteral("Software (compatibility)");
    QTest::newRow("other case") << QJsonValue("NVENC") << automatic;
    QTest::newRow("unknown") << QJsonValue("vaapi") << automatic;
    QTest::newRow("empty") << QJsonValue("") << automatic;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << automatic;
}

void SettingsDialogTest::encoder()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);

    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("encoder"), value), nullptr);
    QCOMPARE(encoderCombo(dialog)->currentText(), shown);
}

void SettingsDialogTest::workstationName_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");

    // The name is shown untrimmed and cut to the field's 64 characters; only a missing key or a
    // non-string value uses defaultWorkstationName(), while empty text stays empty.
    QTest::newRow("configured") << QJsonValue("Front desk") << QStringLiteral("Front desk");
    QTest::newRow("shown as held") << QJsonValue(" Room 2 ") << QStringLiteral(" Room 2 ");
    QTest::newRow("empty text") << QJsonValue("") << QString();
    QTest::newRow("longer than the field") << QJsonValue(QString(70, u'x')) << QString(64, u'x');
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << defaultWorkstationName();
    QTest::newRow("JSON number") << QJsonValue(7) << defaultWorkstationName();
}

void SettingsDialogTest::workstationName()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);

    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("tessaline_name"), value), nullptr);
    QCOMPARE(nameEdit(dialog)->text(), shown);
    // The whole name starts selected, so typing replaces it.
    QCOMPARE(nameEdit(dialog)->selectedText(), shown);
}

void SettingsDialogTest::outputName_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("selected");

    // The configured name must equal a screen's name exactly; anything else, including another
    // case, selects the first screen.
    QTest::newRow("second screen") << QJsonValue("Right") << 1;
    QTest::newRow("first screen") << QJsonValue("Left") << 0;
    QTest::newRow("other case") << QJsonValue("right") << 0;
    QTest::newRow("absent screen") << QJsonValue("Nowhere") << 0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
}

void SettingsDialogTest::outputName()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, selected);
    // Without exactly the two configured screens, the item texts checked below cannot hold.
    if (QGuiApplication::screens().size() != 2)
        QSKIP("needs the two test screens");

    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("output_name"), value), nullptr);
    QComboBox* combo = displayCombo(dialog);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Display 1 - 1920 x 1080"));
    QCOMPARE(combo->itemData(0).toString(), QStringLiteral("Left"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Display 2 - 1280 x 1024"));
    QCOMPARE(combo->itemData(1).toString(), QStringLiteral("Right"));
    QCOMPARE(combo->currentIndex(), selected);
}

void SettingsDialogTest::saveSendsEveryKey_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QJsonObject>("sent");

    // What a save sends from an empty configuration: each key's fallback, with the Automatic
    // encoder as empty text and No limit and Off both as 0.
    const QJsonObject fallbacks{{"tessaline_name", defaultWorkstationName()},
                                {"output_name", "Left"},
                                {"stream_audio", "disabled"},
                                {"keyboard", "enabled"},
                                {"mouse", "enabled"},
                                {"native_pen_touch", "enabled"},
                                {"encoder", ""},
                                {"max_bitrate", 0},
                                {"lan_encryption_mode", 0}};
    QTest::newRow("empty configuration") << QJsonObject() << fallbacks;

    const QJsonObject held{{"tessaline_name", "Front desk"},
                           {"output_name", "Right"},
                           {"stream_audio", "enabled"},
                           {"keyboard", "disabled"},
                           {"mouse", " Enabled"},
                           {"native_pen_touch", "0"},
                           {"encoder", "qsv"},
                           {"max_bitrate", "20000"},
                           {"lan_encryption_mode", "2"}};
    // A save rewrites what it read in its own form: switch text becomes enabled or disabled, so "
    // Enabled" gives enabled and "0" gives disabled, and the numeric text becomes JSON numbers.
    QJsonObject heldSent = held;
    heldSent["mouse"] = "enabled";
    heldSent["native_pen_touch"] = "disabled";
    heldSent["max_bitrate"] = 20000;
    heldSent["lan_encryption_mode"] = 2;
    QTest::newRow("decimal text as a host keeps it") << held << heldSent;

    // What one save wrote must come back unchanged from the next.
    QTest::newRow("whole JSON numbers as a save writes them") << heldSent << heldSent;

    // "1500" shows as 1 Mbps and saves as 1000; mode "3" falls back to 0.
    QJsonObject outOfReach = fallbacks;
    outOfReach["max_bitrate"] = 1000;
    QTest::newRow("bitrate cut to whole megabits, unknown encryption")
        << QJsonObject{{"max_bitrate", "1500"}, {"lan_encryption_mode", "3"}} << outOfReach;
    // 10000000 is held at 1000 Mbps, so 1000000 is sent; outOfReach still carries encryption 0
    // from the fallbacks.
    outOfReach["max_bitrate"] = 1000000;
    QTest::newRow("bitrate above the range, encoder in another case")
        << QJsonObject{{"max_bitrate", "10000000"}, {"encoder", "NVENC"}} << outOfReach;
    QTest::newRow("absent screen, fractional numbers") << QJsonObject{{"output_name", "Nowhere"},
                                                                      {"max_bitrate", 20000.5},
                                                                      {"lan_encryption_mode", 1.5}}
                                                       << fallbacks;

    // 63 x's, seven blanks and a y make 71 characters; the field keeps the first 64, that is 63
    // x's and one blank, and the save trims that to 63 x's.
    QJsonObject longName = fallbacks;
    longName["tessaline_name"] = QString(63, u'x');
    QTest::newRow("long name cut, then trimmed")
        << QJsonObject{{"tessaline_name", QString(63, u'x') + QString(7, u' ') + u'y'}} << longName;
}

void SettingsDialogTest::saveSendsEveryKey()
{
    QFETCH(QJsonObject, config);
    QFETCH(QJsonObject, sent);

    SettingsDialog dialog(m_api.get(), config, nullptr);
    // Shown first so the test can check that an accepted save closes it.
    dialog.show();
    button(dialog, QStringLiteral("Save"))->click();
    // Waits for the host to record the write before its body is read.
    QTRY_VERIFY(configWritten());
    QCOMPARE(savedPart(writtenConfig()), savedPart(sent));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void SettingsDialogTest::saveSendsEditedValues()
{
    SettingsDialog dialog(m_api.get(), QJsonObject(), nullptr);
    // The expected name Scanroom shows that the save drops the outer blanks and the inner tab.
    nameEdit(dialog)->setText(QStringLiteral("  Scan\troom "));
    displayCombo(dialog)->setCurrentIndex(1);
    checkBox(dialog, QStringLiteral("Allow sound on connected devices"))->setChecked(true);
    checkBox(dialog, QStringLiteral("Allow mouse control"))->setChecked(false);
    // Index 4 of the encoder combo sends software, index 1 of the encryption combo sends 1, and a
    // spin value of 35 sends 35000.
    encoderCombo(dialog)->setCurrentIndex(4);
    dialog.findChild<QSpinBox*>()->setValue(35);
    encryptionCombo(dialog)->setCurrentIndex(1);

    button(dialog, QStringLiteral("Save"))->click();
    QTRY_VERIFY(configWritten());
    const QJsonObject body = writtenConfig();
    const QJsonObject sent{
        {"tessaline_name", "Scanroom"}, {"output_name", "Right"}, {"stream_audio", "enabled"},
        {"keyboard", "enabled"},        {"mouse", "disabled"},    {"native_pen_touch", "enabled"},
        {"encoder", "software"},        {"max_bitrate", 35000},   {"lan_encryption_mode", 1}};
    QCOMPARE(savedPart(body), savedPart(sent));
    // Keys the dialog does not edit go back as the host holds them.
    QCOMPARE(body.value("qp"), m_fixture.host().config().value("qp"));
}

void SettingsDialogTest::emptyNameWarnsAndSendsNothing()
{
    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("tessaline_name"), " \t "),
                          nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    MessageBoxCatcher catcher;
    QTest::mouseClick(button(dialog, QStringLiteral("Save")), Qt::LeftButton);

    // Blank text counts as an empty name: the save shows a warning, leaves the dialog open with
    // focus back on the field, keeps the text as it was and sends nothing.
    QVERIFY(catcher.caught());
    QCOMPARE(catcher.title(), QStringLiteral("Workstation name"));
    QCOMPARE(catcher.text(), QStringLiteral("Enter a name for this workstation."));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), nameEdit(dialog));
    QCOMPARE(nameEdit(dialog)->text(), QStringLiteral(" \t "));
    // Without settle, the check below could run before a write had reached the host.
    settle();
    QVERIFY(!configWritten());
}

void SettingsDialogTest::cancelSendsNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

void SettingsDialogTest::cancelSendsNothing()
{
    QFETCH(bool, escape);

    SettingsDialog dialog(m_api.get(), QJsonObject(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Esc on a QDialog rejects it just as the Cancel button does; both rows expect Rejected and no
    // write.
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        button(dialog, QStringLiteral("Cancel"))->click();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    settle();
    QVERIFY(!configWritten());
}

void SettingsDialogTest::maintenanceButtonsActAtOnce()
{
    SettingsDialog dialog(m_api.get(), QJsonObject(), nullptr);
    dialog.show();

    // Neither button needs Save: each sends its own request at once, and the dialog stays open.
    button(dialog, QStringLiteral("Reset display settings"))->click();
    button(dialog, QStringLiteral("Restart sharing service"))->click();

    QTRY_VERIFY(m_fixture.requestLines().contains(
        QStringLiteral("POST /api/reset-display-device-persistence")));
    QTRY_VERIFY(m_fixture.requestLines().contains(QStringLiteral("POST /api/restart")));
    QVERIFY(dialog.isVisible());
}

void SettingsDialogTest::noScreensKeepsHostOutput()
{
    // Skipped under the two offscreen screens that main sets up; it runs only when given a
    // platform with no screens.
    if (!QGuiApplication::screens().isEmpty())
        QSKIP("runs on a desktop without screens");

    // A dialog without screens cannot be shown, so it is saved directly.
    SettingsDialog dialog(m_api.get(), withValue(QStringLiteral("output_name"), "Left"), nullptr);
    QCOMPARE(displayCombo(dialog)->count(), 0);
    // The host's output name is changed after the dialog was built with Left.
    m_fixture.host().setConfig(withValue(QStringLiteral("output_name"), "Held"));

    dialog.save();
    QTRY_VERIFY(configWritten());
    // With no screen to choose, the save sends the host's output name as it stands at save time,
    // not the Left the dialog was given.
    QCOMPARE(writtenConfig().value("output_name"), QJsonValue("Held"));
}

int main(int argc, char** argv)
{
    // Two screens of different shapes, whatever the machine has; a run given
    // its own -platform sees what that gives instead.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    // QApplication rather than QGuiApplication, because the dialog is a widget.
    QApplication app(argc, argv);
    SettingsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsdialog.moc"

/*
 * Tests ConnectPromptDialog on its own, with no parent: its fixed size and texts, the clamping of
 * the countdown, the denial when the countdown runs out, and that every way of answering yields
 * exactly one decisionMade(allow, remember). Widgets are reached through their object names, and
 * the helpers use the lookup result without checking it. So a renamed widget shows up here first.
 * The data-driven test passes each user action as a PromptAction, which is why that type is
 * declared as a metatype.
 */
#include "connectpromptdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using PromptAction = std::function<void(ConnectPromptDialog&)>;

// Looks the button up by object name rather than caption, so caption changes do not break lookups;
// findChild gives null when no child has that name.
QPushButton* button(ConnectPromptDialog& prompt, const char* name)
{
    return prompt.findChild<QPushButton*>(QLatin1String(name));
}

// Reads the label afresh on each call, so the QTRY macros that re-evaluate it see every new
// countdown text.
QString countdownText(ConnectPromptDialog& prompt)
{
    return prompt.findChild<QLabel*>(QStringLiteral("countdown"))->text();
}

// Ticks the remember box as a user would before answering; several rows tick it to show that only
// Allow lets it through.
void tickRemember(ConnectPromptDialog& prompt)
{
    prompt.findChild<QCheckBox*>(QStringLiteral("rememberDevice"))->setChecked(true);
}

} // namespace

// Lets QTest data columns and QFETCH carry a PromptAction.
Q_DECLARE_METATYPE(PromptAction)

class ConnectPromptDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void buildsThePrompt();
    void clampsTheCountdown_data();
    void clampsTheCountdown();
    void countsDownToOneThenDenies();
    void reportsOneDecision_data();
    void reportsOneDecision();
    void focusesDenyAsTheDefault();
    void showsDeviceDataLiterally();
    void staysSilentWhenDestroyedUndecided();
};

void ConnectPromptDialogTest::buildsThePrompt()
{
    // Thirty seconds lies inside the allowed range, so the countdown label shows it unchanged.
    ConnectPromptDialog prompt(QStringLiteral("Tablet"), QStringLiteral("1234"), 30, nullptr);
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Approve device"));
    // Equal minimum and maximum sizes fix the dialog at 440 x 320.
    QCOMPARE(prompt.minimumSize(), QSize(440, 320));
    QCOMPARE(prompt.maximumSize(), QSize(440, 320));
    QCOMPARE(prompt.windowModality(), Qt::ApplicationModal);
    QVERIFY(prompt.windowFlags() & Qt::WindowStaysOnTopHint);

    // Collects the labels in the order findChildren returns them, so the comparison also pins the
    // order in which the dialog creates them.
    QStringList texts;
    for (QLabel* label : prompt.findChildren<QLabel*>())
        texts << label->text();
    QCOMPARE(texts, QStringList({QStringLiteral("Tablet"),
                                 QStringLiteral("wants to connect to this workstation."),
                                 QStringLiteral("1234"),
                                 QStringLiteral("Check this code matches the one shown on the "
                                                "device. If it does not, choose Deny."),
                                 QStringLiteral("Denying in 30s")}));

    auto* remember = prompt.findChild<QCheckBox*>(QStringLiteral("rememberDevice"));
    QCOMPARE(remember->text(), QStringLiteral("Remember this device"));
    // The box starts unticked, so remembering a device always takes an explicit choice.
    QVERIFY(!remember->isChecked());
    QCOMPARE(button(prompt, "denyButton")->text(), QStringLiteral("Deny"));
    QCOMPARE(button(prompt, "allowButton")->text(), QStringLiteral("Allow"));
}

void ConnectPromptDialogTest::clampsTheCountdown_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("firstText");

    // Requested seconds are clamped into [1, 60] before the first text: -5 and 0 both show 1s, 61
    // and 100000 both show 60s.
    QTest::newRow("negative") << -5 << QStringLiteral("Denying in 1s");
    QTest::newRow("zero") << 0 << QStringLiteral("Denying in 1s");
    QTest::newRow("one") << 1 << QStringLiteral("Denying in 1s");
    QTest::newRow("thirty") << 30 << QStringLiteral("Denying in 30s");
    QTest::newRow("sixty") << 60 << QStringLiteral("Denying in 60s");
    QTest::newRow("sixty-one") << 61 << QStringLiteral("Denying in 60s");
    QTest::newRow("very long") << 100000 << QStringLiteral("Denying in 60s");
}

void ConnectPromptDialogTest::clampsTheCountdown()
{
    QFETCH(int, seconds);
    QFETCH(QString, firstText);
    // Only the text shown right after construction is checked; no event loop runs, so no tick can
    // change it.
    ConnectPromptDialog prompt(QStringLiteral("Tablet"), QStringLiteral("1234"), seconds, nullptr);
    QCOMPARE(countdownText(prompt), firstText);
}

void ConnectPromptDialogTest::countsDownToOneThenDenies()
{
    // Two seconds gives exactly two texts to see before the timeout decides.
    ConnectPromptDialog prompt(QStringLiteral("Tablet"), QStringLiteral("1234"), 2, nullptr);
    // Remember is ticked so that the expected (false, false) shows a timeout ignores the box.
    tickRemember(prompt);
    QSignalSpy decisions(&prompt, &ConnectPromptDialog::decisionMade);
    QStringList shown{countdownText(prompt)};
    // Waiting for the second text, with no decision yet, shows the dialog keeps "1s" on screen for
    // a full tick before denying.
    QTRY_COMPARE_WITH_TIMEOUT(countdownText(prompt), QStringLiteral("Denying in 1s"), 1500);
    shown << countdownText(prompt);
    QVERIFY(decisions.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(decisions.size(), 1, 1500);
    QCOMPARE(shown,
             QStringList({QStringLiteral("Denying in 2s"), QStringLiteral("Denying in 1s")}));
    // After the decision the label still reads 1s: the countdown never shows 0s.
    QCOMPARE(countdownText(prompt), QStringLiteral("Denying in 1s"));
    QCOMPARE(decisions.first(), QVariantList({false, false}));
    // A timeout ends the dialog as Rejected, the same result a Deny gives.
    QCOMPARE(prompt.result(), int(QDialog::Rejected));
}

void ConnectPromptDialogTest::reportsOneDecision_data()
{
    QTest::addColumn<PromptAction>("action");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("remember");

    // Clicks go through QTest so the buttons' real signal path is used.
    const PromptAction allow = [](ConnectPromptDialog& p) {
        QTest::mouseClick(button(p, "allowButton"), Qt::LeftButton);
    };
    const PromptAction deny = [](ConnectPromptDialog& p) {
        QTest::mouseClick(button(p, "denyButton"), Qt::LeftButton);
    };
    // Only Allow with the box ticked reports remember = true; deny, Escape, Return and closing all
    // report (false, false) even when the box is ticked.
    QTest::newRow("allow") << allow << true << false;
    QTest::newRow("allow and remember") << PromptAction([allow](ConnectPromptDialog& p) {
        tickRemember(p);
        allow(p);
    }) << true << true;
    QTest::newRow("deny with remember ticked") << PromptAction([deny](ConnectPromptDialog& p) {
        tickRemember(p);
        deny(p);
    }) << false << false;
    QTest::newRow("escape") << PromptAction([](ConnectPromptDialog& p) {
        tickRemember(p);
        QTest::keyClick(&p, Qt::Key_Escape);
    }) << false << false;
    // Return triggers the default button, which focusesDenyAsTheDefault shows to be Deny, so
    // Return denies.
    QTest::newRow("return") << PromptAction([](ConnectPromptDialog& p) {
        QTest::keyClick(&p, Qt::Key_Return);
    }) << false << false;
    QTest::newRow("window closed") << PromptAction([](ConnectPromptDialog& p) {
        tickRemember(p);
        p.close();
    }) << false << false;
}

void ConnectPromptDialogTest::reportsOneDecision()
{
    QFETCH(PromptAction, action);
    QFETCH(bool, allow);
    QFETCH(bool, remember);

    // A one-second countdown keeps the final wait short: the 1.2 s wait outlasts it, so a decision
    // from the timeout would show up as a second signal.
    ConnectPromptDialog prompt(QStringLiteral("Tablet"), QStringLiteral("1234"), 1, nullptr);
    prompt.show();
    // Mouse and key clicks reach the widgets only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    QSignalSpy decisions(&prompt, &ConnectPromptDialog::decisionMade);

    action(prompt);
    QCOMPARE(decisions.size(), 1);
    QCOMPARE(decisions.first(), QVariantList({allow, remember}));
    // Answering hides the dialog; showing it again below lets the later clicks and keys reach its
    // widgets.
    QVERIFY(prompt.isHidden());

    // Whatever comes next, including the end of the countdown, is ignored.
    prompt.show();
    QTest::mouseClick(button(prompt, "allowButton"), Qt::LeftButton);
    QTest::mouseClick(button(prompt, "denyButton"), Qt::LeftButton);
    QTest::keyClick(&prompt, Qt::Key_Escape);
    prompt.close();
    QTest::qWait(1200);
    QCOMPARE(decisions.size(), 1);
}

void ConnectPromptDialogTest::focusesDenyAsTheDefault()
{
    ConnectPromptDialog prompt(QStringLiteral("Tablet"), QStringLiteral("1234"), 30, nullptr);
    prompt.show();
    // Focus is only meaningful once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&prompt));

    QPushButton* deny = button(prompt, "denyButton");
    QPushButton* allow = button(prompt, "allowButton");
    QCOMPARE(prompt.focusWidget(), deny);
    QVERIFY(deny->isDefault());
    QVERIFY(!allow->isDefault());
    // With NoFocus, Allow can never hold keyboard focus, so neither Tab nor Return can land on it.
    QCOMPARE(allow->focusPolicy(), Qt::NoFocus);

    // Tabbing around never lands on Allow.
    for (int i = 0; i < 4; ++i) {
        // Four Tab presses cycle through the focusable widgets, checking each step rather than
        // only the last.
        QTest::keyClick(&prompt, Qt::Key_Tab);
        QVERIFY(prompt.focusWidget() != allow);
    }
}

void ConnectPromptDialogTest::showsDeviceDataLiterally()
{
    // text() returns the raw string whatever the format, so it is textFormat that proves each
    // label shows the markup and entity literally.
    const QString name = QStringLiteral("<b>Ward</b> <img src=x>");
    const QString code = QStringLiteral("<i>12</i>&amp;");
    ConnectPromptDialog prompt(name, code, 30, nullptr);

    for (const auto& [objectName, text] : {std::pair{QStringLiteral("deviceName"), name},
                                           std::pair{QStringLiteral("verificationCode"), code}}) {
        auto* label = prompt.findChild<QLabel*>(objectName);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void ConnectPromptDialogTest::staysSilentWhenDestroyedUndecided()
{
    // Held on the heap so it can be destroyed mid-test while shown and undecided.
    auto prompt = std::make_unique<ConnectPromptDialog>(QStringLiteral("Tablet"),
                                                        QStringLiteral("1234"), 30, nullptr);
    prompt->show();
    QSignalSpy decisions(prompt.get(), &ConnectPromptDialog::decisionMade);
    // Destroying an undecided dialog emits nothing: destruction does not count as a denial.
    prompt.reset();
    QVERIFY(decisions.isEmpty());
}

// QTEST_MAIN makes the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(ConnectPromptDialogTest)
#include "tst_connectpromptdialog.moc"

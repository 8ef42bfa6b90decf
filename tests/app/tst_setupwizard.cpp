/*
 * Drives a SetupWizard over an ApiClient through pages 0 to 3 with Qt Test, checking the
 * local-access status on page 0, name validation on page 1, the display preview on page 2 and the
 * readiness checks on page 3. The helpers below find widgets by page and type rather than by
 * object name, so they depend on each page's layout; for example, status and check lines are the
 * direct-child labels that have no object name. init() gives each test a fresh configuration
 * folder, credential target and netsh log, and puts NETSH_STANDIN_DIR first on PATH so the
 * wizard's firewall query is logged where netshCalls() reads it. Most tests steer the wizard by
 * emitting ApiClient signals by hand, while a few start a HostFixture host to see real requests.
 * main() forces an offscreen platform with two screens, and the no-screen case reruns this
 * executable with an empty screen list.
 */
#include "apiclient.h"
#include "hostfixture.h"
#include "messageboxcatcher.h"
#include "setupwizard.h"
#include "workstationname.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

const QString ReadyText = QStringLiteral("Local access is ready.");
const QString NotReadyText = QStringLiteral("The local service is not ready yet.");
const QString GreenLine = QStringLiteral("background: #E7F5EC; color: #17633A; border: 1px solid "
                                         "#A8D5B8; border-radius: 5px; font-weight: 600;");
const QString AmberLine = QStringLiteral("background: #FFF4E5; color: #8A4B00; border: 1px solid "
                                         "#E6C28B; border-radius: 5px; font-weight: 600;");

// The local-access status line: page 0's one label with text of its own.
QLabel* statusLine(const SetupWizard& wizard)
{
    // Only direct children count, and named labels are skipped. The first unnamed label with
    // non-empty text wins, so adding another unnamed text label ahead of it would change what this
    // returns.
    for (QLabel* label : wizard.page(0)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->objectName().isEmpty() && !label->text().isEmpty())
            return label;
    }
    // Null when page 0 has no such label.
    return nullptr;
}

// Page 3's three check lines, in the order they stand.
QList<QLabel*> checkLines(const SetupWizard& wizard)
{
    // findChildren returns children in creation order, which the tests take as the order shown on
    // the page.
    QList<QLabel*> lines = wizard.page(3)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // Named labels are dropped so only the check lines remain; readinessLines asserts there are
    // exactly three.
    lines.removeIf([](const QLabel* label) { return !label->objectName().isEmpty(); });
    return lines;
}

QPushButton* retryButton(const SetupWizard& wizard)
{
    // The first push button under page 0 at any depth, so page 0 is assumed to hold only the retry
    // button.
    return wizard.page(0)->findChild<QPushButton*>();
}

QLineEdit* nameEdit(const SetupWizard& wizard)
{
    // The first line edit under page 1, taken to be the workstation name field.
    return wizard.page(1)->findChild<QLineEdit*>();
}

QComboBox* displayCombo(const SetupWizard& wizard)
{
    // The first combo box under page 2, taken to be the display chooser.
    return wizard.page(2)->findChild<QComboBox*>();
}

QTimer* previewTimer(const SetupWizard& wizard)
{
    // The preview timer is recognised only by its 1500 ms interval among the wizard's direct-child
    // timers. Changing that interval, or adding another 1500 ms timer, makes this return null or
    // the wrong timer.
    for (QTimer* timer : wizard.findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (timer->interval() == 1500)
            return timer;
    }
    return nullptr;
}

void goToPage(SetupWizard& wizard, int pageId)
{
    // QWizard::next() stays put when the current page fails validation, so this loop ends only if
    // every page on the way accepts; tests make local access ready first. A target at or below the
    // current page does nothing.
    while (wizard.currentId() < pageId)
        wizard.next();
}

} // namespace

// Qt Test runs the slots in declaration order and calls init() before each one.
class SetupWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void preparesThenReportsAnUnreadyService();
    void localAccessStates();
    void statusReplyFromAnyCallerMakesReady();
    void nextRefusedSilentlyUntilReady();
    void escapeAndCloseLeaveWizardOpen();
    void nameValidation_data();
    void nameValidation();
    void previewTimerRunsOnlyOnDisplayPage();
    void previewShowsChosenScreen();
    void finishEmitsSetupCompletedBeforeFinished();
    void readinessLines_data();
    void readinessLines();
    void statusRepliesRerunChecksOnlyOnCheckPage();
    void provisionsWithoutStoredCredentials();
    void asksForStatusWithStoredCredentials();
    void storedCredentialsReadyBeforeTheHostAnswers();
    void noScreensFinishesWithoutOutput();

private:
    QStringList netshCalls() const;

    // Left empty so ApiClient finds no stored certificate pin; m_scratchDir holds the netsh logs
    // and the screen config for the no-screen run.
    QTemporaryDir m_configDir;
    QTemporaryDir m_scratchDir;
    QString m_netshLog;
    // PATH with NETSH_STANDIN_DIR prepended, saved once so readinessLines can narrow PATH for a
    // row and init() can restore it for the next.
    QByteArray m_standinPath;
};

void SetupWizardTest::initTestCase()
{
    QVERIFY(m_configDir.isValid());
    QVERIFY(m_scratchDir.isValid());
    // Joined with a colon, the path-list separator on Unix-like systems.
    m_standinPath = QByteArray(NETSH_STANDIN_DIR) + ':' + qgetenv("PATH");
    // Two test screens, or none for the run that checks a desktop without any.
    const qsizetype screens = QGuiApplication::screens().size();
    QVERIFY2(screens == 2 || screens == 0, QByteArray::number(screens));
}

void SetupWizardTest::init()
{
    // An empty configuration folder: the client holds no certificate pin.
    qputenv("TESSALINE_CONFIG_DIR", m_configDir.path().toUtf8());
    // A fresh credential target per test means no test inherits stored credentials, which the
    // tests that assert !hasCredentials() rely on.
    qputenv("TESSALINE_CREDENTIAL_TARGET",
            "KorvantaTessaline/test-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    // A new log name per test, so netshCalls() sees only this test's calls. Until netsh runs the
    // file does not exist, which netshCalls() reads as no calls.
    m_netshLog = m_scratchDir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    qputenv("NETSH_LOG", m_netshLog.toUtf8());
    // Undoes the narrowed PATH and the per-row NETSH_* settings from readinessLines so nothing
    // carries over.
    qputenv("PATH", m_standinPath);
    qunsetenv("NETSH_OUTPUT");
    qunsetenv("NETSH_EXIT_CODE");
    qunsetenv("NETSH_HANG");
}

QStringList SetupWizardTest::netshCalls() const
{
    QFile log(m_netshLog);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Each call is expected to be logged as its arguments, one per line, with a blank line between
    // calls; SkipEmptyParts drops the empty trailing piece.
    return QString::fromUtf8(log.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
}

void SetupWizardTest::preparesThenReportsAnUnreadyService()
{
    ApiClient api;
    QVERIFY(!api.hasCredentials());
    SetupWizard wizard(&api, nullptr);
    QSignalSpy errors(&api, &ApiClient::errorOccurred);

    QCOMPARE(statusLine(wizard)->text(), QStringLiteral("Preparing secure local access..."));
    QVERIFY(retryButton(wizard)->isHidden());

    // Provisioning leaves from the event loop; without a certificate it fails.
    wizard.show();
    // QTRY_COMPARE spins the event loop until the provisioning failure is reported or its timeout
    // runs out.
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(statusLine(wizard)->text(), NotReadyText);
    QCOMPARE(statusLine(wizard)->styleSheet(), QStringLiteral("color: #B42318; font-weight: 600;"));
    QVERIFY(!retryButton(wizard)->isHidden());
    QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());

    // Retry asks again, and fails the same way.
    retryButton(wizard)->click();
    // Counted without waiting: the retry's failure is expected before click() returns, unlike the
    // first attempt.
    QCOMPARE(errors.count(), 2);
    QCOMPARE(statusLine(wizard)->text(), NotReadyText);
}

void SetupWizardTest::localAccessStates()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    wizard.show();

    // The signals are emitted by hand, so the state changes are tested without network traffic. An
    // error before readiness leaves the not-ready text.
    emit api.errorOccurred(QStringLiteral("refused"));
    QCOMPARE(statusLine(wizard)->text(), NotReadyText);

    emit api.credentialsProvisioned();
    QCOMPARE(statusLine(wizard)->text(), ReadyText);
    QCOMPARE(statusLine(wizard)->styleSheet(), QStringLiteral("color: #19713E; font-weight: 600;"));
    QVERIFY(retryButton(wizard)->isHidden());
    QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());

    // Once ready, errors belong to the main window.
    emit api.errorOccurred(QStringLiteral("gone"));
    QCOMPARE(statusLine(wizard)->text(), ReadyText);
    QVERIFY(retryButton(wizard)->isHidden());
    QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
}

void SetupWizardTest::statusReplyFromAnyCallerMakesReady()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    wizard.show();
    QTRY_COMPARE(statusLine(wizard)->text(), NotReadyText);

    // A status reply counts as proof of access whatever its arguments, even though the wizard did
    // not ask for it.
    emit api.statusReceived(0, false);
    QCOMPARE(statusLine(wizard)->text(), ReadyText);
    wizard.next();
    QCOMPARE(wizard.currentId(), 1);
}

void SetupWizardTest::nextRefusedSilentlyUntilReady()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    wizard.show();
    MessageBoxCatcher catcher;

    // Until local access is ready, next() must stay on page 0 and show no message box.
    wizard.next();
    QCOMPARE(wizard.currentId(), 0);
    QVERIFY(!catcher.caught());
}

void SetupWizardTest::escapeAndCloseLeaveWizardOpen()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    QSignalSpy finished(&wizard, &QDialog::finished);
    // Readiness is signalled before show(), so the wizard can leave page 0 at once.
    emit api.credentialsProvisioned();
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));

    // Escape and close() are tried on pages 0 and 1. close() returning false means the close was
    // refused, and finished must never be emitted.
    for (int pageId : {0, 1}) {
        goToPage(wizard, pageId);
        QTest::keyClick(&wizard, Qt::Key_Escape);
        QVERIFY(!wizard.close());
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.currentId(), pageId);
    }
    QCOMPARE(finished.count(), 0);
}

void SetupWizardTest::nameValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");

    // Rows with an empty accepted value must be refused; otherwise the edit must show the accepted
    // form after Next, here "  Front desk  " trimmed to "Front desk".
    QTest::newRow("blanks around")
        << QStringLiteral("  Front desk  ") << QStringLiteral("Front desk");
    // The tab is removed, not turned into a space, so "Room\t2" becomes "Room2".
    QTest::newRow("tab inside") << QStringLiteral("Room\t2") << QStringLiteral("Room2");
    // The emoji is dropped and the space before it trimmed, leaving "Scan".
    QTest::newRow("emoji at the end")
        << QStringLiteral("Scan \U0001F600") << QStringLiteral("Scan");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    // Tab, newline and DEL are all removed, leaving nothing, so this row is refused like an empty
    // name.
    QTest::newRow("control characters only") << QStringLiteral("\t\n\x7f") << QString();
}

void SetupWizardTest::nameValidation()
{
    QFETCH(QString, typed);
    QFETCH(QString, accepted);

    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    emit api.credentialsProvisioned();
    wizard.show();
    // Waits for activation, not just exposure, because the refusal case checks which widget has
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    goToPage(wizard, 1);
    // The edit starts with defaultWorkstationName() before anything is typed.
    QCOMPARE(nameEdit(wizard)->text(), defaultWorkstationName());

    nameEdit(wizard)->setText(typed);
    MessageBoxCatcher catcher;
    // A real mouse click on Next goes through the wizard's validation the way a user's click does.
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);

    if (accepted.isEmpty()) {
        QVERIFY(catcher.caught());
        QCOMPARE(catcher.title(), QStringLiteral("Workstation name"));
        QCOMPARE(catcher.text(), QStringLiteral("Enter a name for this workstation."));
        QCOMPARE(wizard.currentId(), 1);
        // After a refusal the wizard gives focus back to the name edit.
        QCOMPARE(wizard.focusWidget(), nameEdit(wizard));
    } else {
        QVERIFY(!catcher.caught());
        QCOMPARE(wizard.currentId(), 2);
        // The cleaned name is written back into the edit.
        QCOMPARE(nameEdit(wizard)->text(), accepted);
    }
}

void SetupWizardTest::previewTimerRunsOnlyOnDisplayPage()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    emit api.credentialsProvisioned();
    wizard.show();
    // Looked up right after show(), while page 0 is current, so the timer must already exist then.
    QTimer* timer = previewTimer(wizard);
    QVERIFY(timer);

    // Walks forward to pages 1, 2 and 3, then back to 2 and 1. The timer must run only while page
    // 2 is current, whether it was reached by Next or by Back.
    const QList<std::pair<int, bool>> steps{
        {1, false}, {2, true}, {3, false}, {2, true}, {1, false}};
    for (const auto& [pageId, running] : steps) {
        // Each step is one page away from the current one, so the direction picks next() or
        // back().
        if (pageId > wizard.currentId())
            wizard.next();
        else
            wizard.back();
        QCOMPARE(wizard.currentId(), pageId);
        QCOMPARE(timer->isActive(), running);
    }
}

void SetupWizardTest::previewShowsChosenScreen()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    emit api.credentialsProvisioned();
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));

    // The combo is filled before page 2 is shown, with one item per offscreen screen from main().
    QCOMPARE(displayCombo(wizard)->count(), 2);
    QCOMPARE(displayCombo(wizard)->itemText(1), QStringLiteral("Display 2 - 1280 x 1024"));
    auto* preview = wizard.page(2)->findChild<QLabel*>(QStringLiteral("preview"));
    // Before page 2 is entered, the preview shows placeholder text rather than an image.
    QCOMPARE(preview->text(), QStringLiteral("Display preview"));

    goToPage(wizard, 2);
    // Width over height of the current pixmap. The 0.02 tolerance absorbs rounding when the screen
    // image is scaled down to at most 250 pixels high.
    const auto aspectRatio = [preview] {
        const QSize size = preview->pixmap().size();
        return double(size.width()) / size.height();
    };
    QVERIFY(!preview->pixmap().isNull());
    QVERIFY(preview->pixmap().height() <= 250);
    // The first screen is 1920 x 1080, a ratio near 1.778, and the second is 1280 x 1024, a ratio
    // of 1.25, so the two previews differ clearly in shape.
    QVERIFY(qAbs(aspectRatio() - 1920.0 / 1080.0) < 0.02);

    // Changing the selection must refresh the preview at once, without waiting for the 1500 ms
    // timer.
    displayCombo(wizard)->setCurrentIndex(1);
    QVERIFY(qAbs(aspectRatio() - 1280.0 / 1024.0) < 0.02);
}

void SetupWizardTest::finishEmitsSetupCompletedBeforeFinished()
{
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    QStringList events;
    QStringList arguments;
    // Both signals append to one list, so the test can see which came first.
    connect(&wizard, &SetupWizard::setupCompleted,
            [&](const QString& workstationName, const QString& outputName) {
                events << QStringLiteral("setupCompleted");
                arguments << workstationName << outputName;
            });
    connect(&wizard, &QDialog::finished, [&] { events << QStringLiteral("finished"); });
    emit api.credentialsProvisioned();
    wizard.show();

    goToPage(wizard, 1);
    // The surrounding blanks must be trimmed before setupCompleted carries the name.
    nameEdit(wizard)->setText(QStringLiteral(" Front desk "));
    goToPage(wizard, 2);
    // Item 1 is the second screen, whose output name setupCompleted must report as "Right".
    displayCombo(wizard)->setCurrentIndex(1);
    goToPage(wizard, 3);

    // No firewall rule and no status reply: amber lines do not stop Finish.
    QCOMPARE(checkLines(wizard).value(1)->styleSheet(), AmberLine);
    QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
    wizard.button(QWizard::FinishButton)->click();

    // setupCompleted must come before finished, so code that reacts to finished can rely on it
    // having run.
    QCOMPARE(events, QStringList({"setupCompleted", "finished"}));
    QCOMPARE(arguments, QStringList({"Front desk", "Right"}));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QVERIFY(!wizard.isVisible());
}

void SetupWizardTest::readinessLines_data()
{
    // Each row sets what netsh prints, its exit code and whether it hangs, or takes netsh off
    // PATH, and says whether the firewall line must report the rule as present.
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<bool>("hangs");
    QTest::addColumn<bool>("rulePresent");

    const QByteArray listed = "\nRule Name:                            Korvanta Tessaline PC\n"
                              "----------------------------------------------------------------\n"
                              "Enabled:                              Yes\n";
    QTest::newRow("rule listed") << true << listed << QByteArray("0") << false << true;
    // The match ignores case and accepts the rule name anywhere in a longer line, so the
    // "(tcp-in)" suffix still counts.
    QTest::newRow("lower case inside a longer line")
        << true << QByteArray("rule name: korvanta tessaline pc (tcp-in)") << QByteArray("0")
        << false << true;
    // The rule is judged from the output alone, so exit code 1 does not hide a listed rule.
    QTest::newRow("listed with a failing exit code")
        << true << listed << QByteArray("1") << false << true;
    QTest::newRow("no rule") << true << QByteArray("No rules match the specified criteria.")
                             << QByteArray("1") << false << false;
    // A rule name missing the final word of the expected name is not a match.
    QTest::newRow("another rule") << true << QByteArray("Rule Name: Korvanta Tessaline")
                                  << QByteArray("0") << false << false;
    // A hanging netsh counts as no rule, even when its output would match.
    QTest::newRow("hangs") << true << listed << QByteArray("0") << true << false;
    // With no netsh on PATH, no call is logged and the rule counts as absent.
    QTest::newRow("netsh missing") << false << listed << QByteArray("0") << false << false;
}

void SetupWizardTest::readinessLines()
{
    QFETCH(bool, installed);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, exitCode);
    QFETCH(bool, hangs);
    QFETCH(bool, rulePresent);
    // A path of one folder that holds no netsh.
    if (!installed)
        qputenv("PATH", m_scratchDir.path().toUtf8());
    qputenv("NETSH_OUTPUT", output);
    qputenv("NETSH_EXIT_CODE", exitCode);
    qputenv("NETSH_HANG", hangs ? "1" : "0");

    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    emit api.credentialsProvisioned();
    wizard.show();
    // Stops on page 2 so the check page is entered by the timed next() below; until then the
    // firewall line is blank.
    goToPage(wizard, 2);
    const QList<QLabel*> lines = checkLines(wizard);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[1]->text().isEmpty());

    QElapsedTimer clock;
    clock.start();
    wizard.next();
    // The checks run inside next(), so this covers the whole firewall query.
    const qint64 elapsed = clock.elapsed();

    // Exactly one call with its arguments one per line, or none when netsh is missing.
    QCOMPARE(netshCalls(),
             installed
                 ? QStringList({"advfirewall\nfirewall\nshow\nrule\nname=Korvanta Tessaline PC"})
                 : QStringList());
    // No status reply has arrived, so the service line is always amber here.
    QCOMPARE(lines[0]->text(), QStringLiteral("Sharing service needs attention"));
    QCOMPARE(lines[0]->styleSheet(), AmberLine);
    QCOMPARE(lines[1]->text(), rulePresent ? QStringLiteral("Windows Firewall is ready")
                                           : QStringLiteral("Windows Firewall rule was not found"));
    QCOMPARE(lines[1]->styleSheet(), rulePresent ? GreenLine : AmberLine);
    // The network line depends on the machine running the test, so either outcome passes as long
    // as its text and colour agree.
    const bool networkOk = lines[2]->text() == QStringLiteral("Clinic network is reachable");
    QVERIFY(networkOk ||
            lines[2]->text() == QStringLiteral("Connect this workstation to the clinic network"));
    QCOMPARE(lines[2]->styleSheet(), networkOk ? GreenLine : AmberLine);
    if (hangs) {
        // The wizard must wait at least 2500 ms for a hanging netsh and give up before 10000 ms.
        QVERIFY2(elapsed >= 2500 && elapsed < 10000, QByteArray::number(elapsed));
    }
}

void SetupWizardTest::statusRepliesRerunChecksOnlyOnCheckPage()
{
    // Output that lists the rule, so every netsh run here succeeds and is logged.
    qputenv("NETSH_OUTPUT", "Rule Name: Korvanta Tessaline PC");
    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    emit api.credentialsProvisioned();
    wizard.show();
    goToPage(wizard, 3);
    QLabel* serviceLine = checkLines(wizard).value(0);
    // Entering page 3 ran the checks once.
    QCOMPARE(netshCalls().size(), 1);
    QCOMPARE(serviceLine->text(), QStringLiteral("Sharing service needs attention"));

    // Any status reply while page 3 is current reruns every check, netsh included, and turns the
    // service line green.
    emit api.statusReceived(0, false);
    QCOMPARE(netshCalls().size(), 2);
    QCOMPARE(serviceLine->text(), QStringLiteral("Sharing service is running"));
    QCOMPARE(serviceLine->styleSheet(), GreenLine);

    // A reply with other arguments also reruns the checks and keeps the service line green.
    emit api.statusReceived(1, true);
    QCOMPARE(netshCalls().size(), 3);
    QCOMPARE(serviceLine->text(), QStringLiteral("Sharing service is running"));

    // Back on page 2, a reply reruns nothing, so the log stays at three calls.
    wizard.back();
    emit api.statusReceived(0, false);
    QCOMPARE(netshCalls().size(), 3);
}

void SetupWizardTest::provisionsWithoutStoredCredentials()
{
    HostFixture fixture;
    QVERIFY(fixture.startHost());
    ApiClient api;
    QVERIFY(!api.hasCredentials());
    SetupWizard wizard(&api, nullptr);
    // The constructor sends nothing; provisioning waits for the event loop after show().
    QVERIFY(fixture.requestLines().isEmpty());

    wizard.show();
    QTRY_COMPARE(statusLine(wizard)->text(), ReadyText);
    // Provisioning must be the first request and sent only once, and its success leaves
    // credentials stored on the client.
    QCOMPARE(fixture.requestLines().first(), QStringLiteral("POST /api/password"));
    QCOMPARE(fixture.requestLines().count(QStringLiteral("POST /api/password")), 1);
    QVERIFY(api.hasCredentials());
}

void SetupWizardTest::asksForStatusWithStoredCredentials()
{
    HostFixture fixture;
    QVERIFY(fixture.startHost());
    // Credentials are stored before the ApiClient is built, so the client starts with them.
    QVERIFY(fixture.provideCredentials());
    ApiClient api;
    SetupWizard wizard(&api, nullptr);

    // Ready at once; the status request waits for the event loop.
    QCOMPARE(statusLine(wizard)->text(), ReadyText);
    QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
    QVERIFY(fixture.requestLines().isEmpty());
    wizard.show();
    // With stored credentials the wizard asks for status instead of provisioning.
    QTRY_COMPARE(fixture.requestLines(), QStringList({"GET /api/status"}));

    // Entering the check page asks again; the reply turns the service line green.
    fixture.host().clearRequests();
    goToPage(wizard, 3);
    QTRY_COMPARE(fixture.requestLines(), QStringList({"GET /api/status"}));
    QTRY_COMPARE(checkLines(wizard).value(0)->text(), QStringLiteral("Sharing service is running"));
}

// A status reply alone proves that the host took the stored credentials; until
// then the wizard trusts them, and a refusal is the main window's to handle.
void SetupWizardTest::storedCredentialsReadyBeforeTheHostAnswers()
{
    HostFixture fixture; // no host, so no certificate to pin either
    QVERIFY(fixture.storeRecord(QStringLiteral("tester"), QByteArrayLiteral("secret")));
    ApiClient api;
    QVERIFY(api.hasCredentials());
    QSignalSpy errors(&api, &ApiClient::errorOccurred);
    SetupWizard wizard(&api, nullptr);

    QCOMPARE(statusLine(wizard)->text(), ReadyText);
    QCOMPARE(errors.count(), 0);
    wizard.show();
    // With no host the status request fails once the event loop runs, and that error must not undo
    // readiness.
    QTRY_COMPARE(errors.count(), 1);
    // A setupRequired signal after readiness must not undo it either.
    emit api.setupRequired();

    QCOMPARE(statusLine(wizard)->text(), ReadyText);
    QVERIFY(retryButton(wizard)->isHidden());
    wizard.next();
    QCOMPARE(wizard.currentId(), 1);
}

void SetupWizardTest::noScreensFinishesWithoutOutput()
{
    if (!QGuiApplication::screens().isEmpty()) {
        // Screens are fixed at start-up, so a desktop without any takes a run of its own.
        QFile config(m_scratchDir.filePath(QStringLiteral("screens-none.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // An offscreen configuration with an empty screen list.
        config.write(R"({"screens": []})");
        config.close();
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The child gets this function's name as its only test argument, so it runs just this case
        // and, having no screens, takes the branch below.
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("-platform"),
                   QStringLiteral("offscreen:configfile=") + config.fileName(),
                   QString::fromLatin1(QTest::currentTestFunction())});
        // A child that runs longer than 30 seconds fails the test.
        QVERIFY(run.waitForFinished(30000));
        const QByteArray output = run.readAll();
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output);
        // A zero exit code is not enough: the output must show this case passed, so a child that
        // ran no case does not count.
        QVERIFY2(output.contains("PASS   : SetupWizardTest::noScreensFinishesWithoutOutput()"),
                 output);
        return;
    }

    ApiClient api;
    SetupWizard wizard(&api, nullptr);
    QSignalSpy completed(&wizard, &SetupWizard::setupCompleted);
    emit api.credentialsProvisioned();
    // A wizard without screens cannot be shown, so it is started directly.
    wizard.restart();
    goToPage(wizard, 2);
    // With no screens the combo stays empty and the preview says no display was found.
    QCOMPARE(displayCombo(wizard)->count(), 0);
    QCOMPARE(wizard.page(2)->findChild<QLabel*>(QStringLiteral("preview"))->text(),
             QStringLiteral("No display detected"));

    goToPage(wizard, 3);
    wizard.button(QWizard::FinishButton)->click();
    QCOMPARE(completed.count(), 1);
    // The output argument is an empty string when there is no screen.
    QCOMPARE(completed.first().value(1).toString(), QString());
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
}

int main(int argc, char** argv)
{
    // Two screens of different shapes, whatever the machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    QApplication app(argc, argv);
    SetupWizardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_setupwizard.moc"

#include "apiclient.h"
#include "connectpromptdialog.h"
#include "hostfixture.h"
#include "mainwindow.h"
#include "settingsdialog.h"
#include "setupwizard.h"
#include "shownballoons.h"
#include "trayicon.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Settings key the window consults for whether setup is done; init sets it to true so only tests
// that clear it see the wizard.
const QString SetupCompletedKey = QStringLiteral("setup/completed");
// Message of the notice that appears when closing hides the window.
const QString StillRunning =
    QStringLiteral("Korvanta Tessaline PC is still running in the background.");
// Upper bound for waiting on anything that needs a poll: it spans two poll periods of about 2.5 s
// each.
constexpr int PollTimeoutMs = 6000;

// Registered as the https URL handler so Help opens nothing real; each URL asked for is only kept.
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    // Must stay a slot: QDesktopServices calls the handler by the method name passed to
    // setUrlHandler.
    void openUrl(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

// Every request the process sends, in the order of the calls that send them:
// the access manager takes each new reply as its child inside the call.
class RequestRecorder : public QObject
{
public:
    // One request as seen inside the process, kept in the order the access manager took the
    // replies.
    struct Sent
    {
        // Empty until the queued fill-in has run; sent() drops entries still empty.
        QString line;
        // Milliseconds since the recorder was built, taken when the reply became the manager's
        // child.
        qint64 atMs;
        // Whether the callback reported the wizard as open at that moment.
        bool wizardOpen;
    };

    // Filters every event of the application, so child additions on any access manager are seen;
    // only requests sent after construction are recorded. Built after the window yet before the
    // event loop runs, it still catches the first poll, which leaves only once the loop runs.
    explicit RequestRecorder(std::function<bool()> wizardOpen) : m_wizardOpen(std::move(wizardOpen))
    {
        m_clock.start();
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The requests whose replies were complete when last looked at.
    QList<Sent> sent() const
    {
        QList<Sent> requests = m_sent;
        // Entries whose fill-in has not run, or whose reply was gone or not a QNetworkReply, stay
        // empty and are left out.
        requests.removeIf([](const Sent& request) { return request.line.isEmpty(); });
        return requests;
    }

    QStringList lines(qsizetype count) const
    {
        QStringList lines;
        // mid(0, count) gives fewer entries while not that many are complete, so a QTRY comparison
        // just keeps retrying.
        for (const Sent& request : sent().mid(0, count))
            lines << request.line;
        return lines;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ChildAdded comes while the reply is still being constructed, so only its pointer can be
        // kept here.
        if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager*>(watched))
            record(static_cast<QChildEvent*>(event)->child());
        // Returning false lets every event go on to its receiver unchanged.
        return false;
    }

private:
    void record(QObject* child)
    {
        // The slot is reserved now, so entries keep sending order even though their text is filled
        // in later and possibly out of order.
        const qsizetype index = m_sent.size();
        m_sent.append({QString(), m_clock.elapsed(), m_wizardOpen()});
        // The reply is still being built; its call has returned by the time
        // this runs, and it cannot have finished yet.
        QMetaObject::invokeMethod(
            this,
            [this, index, child = QPointer<QObject>(child)] {
                // QPointer gives null for a reply deleted before the queued call, so the entry
                // stays empty instead of reading a freed object.
                if (auto* reply = qobject_cast<QNetworkReply*>(child.data()))
                    m_sent[index].line =
                        operationName(reply->operation()) + ' ' + reply->url().path();
            },
            Qt::QueuedConnection);
    }

    // Only GET is told apart: the poll consists of GETs, and the tests check POSTs at the host
    // instead.
    static QString operationName(QNetworkAccessManager::Operation operation)
    {
        return operation == QNetworkAccessManager::GetOperation ? QStringLiteral("GET")
                                                                : QStringLiteral("other");
    }

    std::function<bool()> m_wizardOpen;
    QElapsedTimer m_clock;
    QList<Sent> m_sent;
};

// One poll round as the recorder writes it, in sending order.
const QStringList PollRequests = {
    QStringLiteral("GET /api/status"), QStringLiteral("GET /api/clients/list"),
    QStringLiteral("GET /api/config"), QStringLiteral("GET /api/pending-connect")};

// The window's parts, found the way a user sees them.
struct Window
{
    // Members are built in declaration order, so window exists before api and tray are looked up
    // inside it.
    Window() : api(window.findChild<ApiClient*>()), tray(window.findChild<TrayIcon*>()) {}

    QLabel* label(const char* objectName)
    {
        return window.findChild<QLabel*>(QLatin1String(objectName));
    }
    // Matches the caption exactly and returns the first match, or null once a caption changes.
    QPushButton* button(const QString& text)
    {
        for (QPushButton* candidate : window.findChildren<QPushButton*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
    // The dot has no object name; it is the one unnamed label of 10 x 10 inside the central
    // widget.
    QLabel* statusDot()
    {
        for (QLabel* candidate : window.centralWidget()->findChildren<QLabel*>())
            if (candidate->objectName().isEmpty() && candidate->size() == QSize(10, 10))
                return candidate;
        return nullptr;
    }
    QString statusText() { return label("statusText")->text(); }
    QPushButton* stopButton() { return window.findChild<QPushButton*>("primaryButton"); }
    QPushButton* removeButton() { return button(QStringLiteral("Remove")); }
    QTreeWidget* devices() { return window.findChild<QTreeWidget*>(); }
    QComboBox* displays() { return window.findChild<QComboBox*>(); }
    // The QSystemTrayIcon is a child of the TrayIcon, so its tool tip is read through it.
    QSystemTrayIcon* systemTray() { return tray->findChild<QSystemTrayIcon*>(); }
    QList<ConnectPromptDialog*> prompts()
    {
        // Direct children only: prompts are parented to the window itself, and a deleted prompt is
        // no longer listed.
        return window.findChildren<ConnectPromptDialog*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QList<ConnectPromptDialog*> openPrompts()
    {
        QList<ConnectPromptDialog*> open = prompts();
        // Hidden prompts are dropped, so one that was answered and hidden does not count.
        open.removeIf([](ConnectPromptDialog* prompt) { return prompt->isHidden(); });
        return open;
    }
    SetupWizard* wizard() { return window.findChild<SetupWizard*>(); }

    MainWindow window;
    ApiClient* api;
    TrayIcon* tray;
};

// Builds the whole style sheet the dot should carry, so tests compare complete strings.
QString dotSheet(const QString& colour)
{
    return QStringLiteral("background: %1; border-radius: 5px;").arg(colour);
}

// Notices are parentless top-level frames found by object name; hidden ones are skipped.
QList<QFrame*> desktopNotices()
{
    QList<QFrame*> notices;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("desktopNotice") && widget->isVisible())
            notices << static_cast<QFrame*>(widget);
    return notices;
}

QString noticeTitle(QFrame* notice)
{
    return notice->findChild<QLabel*>(QStringLiteral("noticeTitle"))->text();
}

// Text that fails to parse gives an empty array or object, which then fails the comparisons
// instead of the parse.
QJsonArray jsonArray(const char* text)
{
    return QJsonDocument::fromJson(text).array();
}

QJsonObject jsonObject(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsTheWindow();
    void offersNoDisplayWithoutScreens();
    void firstPollAsksForEverything();
    void pollsEveryTwoAndAHalfSeconds();
    void showsStatus_data();
    void showsStatus();
    void keepsTheErrorToolTip();
    void hidesOncePerSharingPeriod();
    void waitsForTheWizardBeforeHiding();
    void closingHidesWithANotice();
    void listsDevices_data();
    void listsDevices();
    void removeFollowsTheSelection();
    void removesTheSelectedDeviceAtTheHost();
    void showsTheWorkstationName_data();
    void showsTheWorkstationName();
    void selectsTheConfiguredDisplay();
    void sendsTheChosenDisplay();
    void promptsOncePerRequest_data();
    void promptsOncePerRequest();
    void decisionsReachTheHost_data();
    void decisionsReachTheHost();
    void announcesRequestsOnlyWhileHidden();
    void balloonClickBringsThePromptOrTheWindow();
    void noticePlacementAndFlags();
    void noticeClick_data();
    void noticeClick();
    void noticeClosesByItself();
    void setupRequiredByTheHost();
    void hostErrorsShowAsUnavailable();
    void waitsForTheCertificate();
    void completedSetupIsStoredAndSent();
    void opensOneDialogOfEachKind();
    void sharingActionsReachTheHost();
    void helpOpensOnePage();
    void quitEndsTheProgram_data();
    void quitEndsTheProgram();
    void destroysTheClientOnce();

private:
    void waitForRequest(const QByteArray& method, const QString& path);
    RecordedRequest lastRequest(const QByteArray& method, const QString& path) const;

    HostFixture m_fixture;
    StandInHost& m_host = m_fixture.host();
    // Provisions the credentials the windows use, and tidies the host up.
    std::unique_ptr<ApiClient> m_hostClient;
};

void MainWindowTest::initTestCase()
{
    // These names decide where the default QSettings used below keeps the setup key.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvanta Digital Solutions"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvanta Tessaline PC"));
    // Closing or hiding windows must not end the application: many tests close the window, and
    // quitEndsTheProgram ends it only by an explicit quit.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(notificationAreaReady());
    QVERIFY(m_fixture.startHost());

    m_hostClient = std::make_unique<ApiClient>();
    QSignalSpy provisioned(m_hostClient.get(), &ApiClient::credentialsProvisioned);
    QSignalSpy failed(m_hostClient.get(), &ApiClient::errorOccurred);
    m_hostClient->provisionCredentials();
    // On timeout the failure message carries the first reported error, or "no answer" when none
    // came.
    QVERIFY2(provisioned.wait(10000),
             qPrintable(failed.isEmpty() ? QStringLiteral("no answer")
                                         : failed.first().first().toString()));
}

void MainWindowTest::init()
{
    // Most tests start with setup done, so no wizard opens unless a test clears the key.
    QSettings().setValue(SetupCompletedKey, true);
    m_host.setActiveSessions(0);
    m_host.setApplicationRunning(false);
    // Cleared so waitForRequest and lastRequest see only this test's traffic.
    m_host.clearRequests();
}

void MainWindowTest::cleanup()
{
    // Notices are parentless, so they outlive each Window and are deleted here.
    qDeleteAll(desktopNotices());
    for (const QString& path :
         {QStringLiteral("/api/status"), QStringLiteral("/api/clients/list"),
          QStringLiteral("/api/config"), QStringLiteral("/api/pending-connect")})
        m_host.setFault(path, StandInHost::Fault::None);
    // Leave the host as a fresh one: no devices, nothing waiting.
    for (const QJsonValue& device : m_host.devices())
        m_hostClient->removeClient(device.toObject().value(QLatin1String("uuid")).toString());
    // A connect request a test left pending is denied through the provisioning client.
    const QJsonObject pending = m_host.pendingConnect();
    if (pending.value(QLatin1String("pending")).toBool())
        m_hostClient->decideConnect(pending.value(QLatin1String("requestId")).toString(), false,
                                    false);
    // Removal and denial are asynchronous, so these checks retry until the host reflects them.
    QTRY_VERIFY(m_host.devices().isEmpty());
    QTRY_VERIFY(!m_host.pendingConnect().value(QLatin1String("pending")).toBool());
}

// Waits until the host has recorded a request with this method and path, failing after
// PollTimeoutMs.
void MainWindowTest::waitForRequest(const QByteArray& method, const QString& path)
{
    const auto seen = [&] {
        for (const RecordedRequest& request : m_host.requests())
            if (request.method == method && request.path == path)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(seen(), PollTimeoutMs);
}

// Searches newest first; a default RecordedRequest with an empty path means none was seen, which
// tests use to prove nothing was sent.
RecordedRequest MainWindowTest::lastRequest(const QByteArray& method, const QString& path) const
{
    const QList<RecordedRequest> requests = m_host.requests();
    for (auto request = requests.crbegin(); request != requests.crend(); ++request)
        if (request->method == method && request->path == path)
            return *request;
    return {};
}

void MainWindowTest::buildsTheWindow()
{
    Window w;
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Korvanta Tessaline PC"));
    QCOMPARE(w.window.minimumSize(), QSize(540, 500));
    QCOMPARE(w.window.maximumSize(), QSize(540, 500));

    const QList<QPair<const char*, QString>> labels = {
        {"brandTitle", QStringLiteral("Korvanta Tessaline PC")},
        {"brandSubtitle", QStringLiteral("Workstation sharing")},
        {"workstationLabel", QStringLiteral("Workstation:")},
        {"workstationName", QStringLiteral("Loading...")},
        {"statusText", QStringLiteral("Checking local service...")},
        {"sectionLabel", QStringLiteral("Devices")},
    };
    for (const auto& [objectName, text] : labels) {
        QLabel* label = w.label(objectName);
        QVERIFY2(label, objectName);
        QCOMPARE(label->text(), text);
    }
    // A name from the host is never taken for markup.
    QCOMPARE(w.label("workstationName")->textFormat(), Qt::PlainText);
    QVERIFY(w.label("workstationName")->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Before any poll answers, the dot carries the same sheet as the Ready state.
    QCOMPARE(w.statusDot()->styleSheet(), dotSheet(QStringLiteral("#3A4F63")));

    QCOMPARE(w.stopButton()->text(), QStringLiteral("Stop sharing"));
    // Stop and Remove start disabled until a status or a selection turns them on.
    QVERIFY(!w.stopButton()->isEnabled());
    QVERIFY(!w.removeButton()->isEnabled());
    QVERIFY(w.button(QStringLiteral("Help")));
    QCOMPARE(w.window.findChild<QPushButton*>("linkButton")->text(),
             QStringLiteral("IT settings..."));

    QTreeWidget* devices = w.devices();
    QCOMPARE(devices->columnCount(), 2);
    QCOMPARE(devices->headerItem()->text(0), QStringLiteral("Device"));
    QCOMPARE(devices->headerItem()->text(1), QStringLiteral("Status"));
    QCOMPARE(devices->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(devices->header()->sectionResizeMode(0), QHeaderView::Stretch);

    // The offscreen configuration supplies two screens; an item's data is the screen name, and
    // "Right" is what the host later receives.
    QComboBox* displays = w.displays();
    QCOMPARE(displays->count(), 2);
    QCOMPARE(displays->itemText(0), QStringLiteral("Display 1 - 1920 x 1080"));
    QCOMPARE(displays->itemData(1), QVariant(QStringLiteral("Right")));
    QVERIFY(displays->isEnabled());

    // Filling the chooser moved its index, yet nothing went to the host.
    QTest::qWait(500);
    // An empty path from lastRequest means no POST to the configuration reached the host.
    QCOMPARE(lastRequest("POST", QStringLiteral("/api/config")).path, QString());
}

void MainWindowTest::offersNoDisplayWithoutScreens()
{
    // Only meaningful when launched without screens; under main's two-screen setup this test
    // skips.
    if (!QGuiApplication::screens().isEmpty())
        QSKIP("needs a desktop without screens (tst_mainwindow_noscreens)");
    Window w;
    QComboBox* displays = w.displays();
    QCOMPARE(displays->count(), 1);
    QCOMPARE(displays->itemText(0), QStringLiteral("No display detected"));
    // The placeholder carries an empty name.
    QCOMPARE(displays->itemData(0), QVariant(QString()));
    QVERIFY(!displays->isEnabled());

    // Neither filling the chooser nor a configuration that selects its one
    // item sends a screen to the host.
    waitForRequest("GET", QStringLiteral("/api/config"));
    // An empty output_name matches the placeholder's empty data, and even that selection must not
    // be sent.
    emit w.api->configReceived(jsonObject(R"({"output_name": ""})"));
    QTest::qWait(500);
    QCOMPARE(lastRequest("POST", QStringLiteral("/api/config")).path, QString());
}

void MainWindowTest::firstPollAsksForEverything()
{
    // Cleared so the setup check opens the wizard and the recorder can show the poll left before
    // it.
    QSettings().setValue(SetupCompletedKey, false);
    Window w;
    // The callback records, as each request leaves, whether a wizard exists yet.
    RequestRecorder recorder([&w] { return w.wizard() != nullptr; });

    // The four leave in order as soon as the event loop runs, all before the
    // setup check opens the wizard.
    QTRY_VERIFY(w.wizard());
    // lines(4) holds the first four completed requests in sending order.
    QTRY_COMPARE(recorder.lines(4), PollRequests);
    for (const RequestRecorder::Sent& request : recorder.sent().mid(0, 4))
        QVERIFY2(!request.wizardOpen, qPrintable(request.line));

    // They reach the host too, in whatever order parallel connections bring them.
    for (const QString& line : PollRequests)
        waitForRequest("GET", line.section(' ', 1));
}

void MainWindowTest::pollsEveryTwoAndAHalfSeconds()
{
    Window w;
    RequestRecorder recorder([] { return false; });
    // Two full rounds of the four GETs, in order, with nothing else between them.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.lines(8), PollRequests + PollRequests, PollTimeoutMs);

    const QList<RequestRecorder::Sent> sent = recorder.sent();
    // The first poll leaves within a second of construction.
    QVERIFY2(sent[0].atMs < 1000, qPrintable(QString::number(sent[0].atMs)));
    // Index 4 opens the second round, so the difference spans one timer period of about 2500 ms.
    const qint64 interval = sent[4].atMs - sent[0].atMs;
    // The timer is coarse: it may fire up to 5 % early or late, counted from
    // its start, which comes a little before the first poll.
    QVERIFY2(interval >= 2300 && interval < 3500, qPrintable(QString::number(interval)));
}

void MainWindowTest::showsStatus_data()
{
    QTest::addColumn<int>("activeSessions");
    QTest::addColumn<bool>("applicationRunning");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dotColour");
    QTest::addColumn<bool>("stopEnabled");
    QTest::addColumn<QString>("trayToolTip");

    const QString ready = QStringLiteral("Ready - waiting for a device");
    const QString readyTip = QStringLiteral("Korvanta Tessaline PC - Ready");
    QTest::newRow("ready") << 0 << false << ready << "#3A4F63" << false << readyTip;
    // A negative session count reads as zero.
    QTest::newRow("negative sessions") << -1 << false << ready << "#3A4F63" << false << readyTip;
    // Stop is enabled whenever sessions exceed zero or the application runs; running with no
    // sessions counts as paused.
    QTest::newRow("two watching") << 2 << false << QStringLiteral("Sharing - 2 device(s) watching")
                                  << "#176CB4" << true
                                  << QStringLiteral("Korvanta Tessaline PC - Sharing");
    QTest::newRow("one watching, running")
        << 1 << true << QStringLiteral("Sharing - 1 device(s) watching") << "#176CB4" << true
        << QStringLiteral("Korvanta Tessaline PC - Sharing");
    QTest::newRow("paused") << 0 << true << QStringLiteral("Sharing paused - waiting for a device")
                            << "#B86800" << true
                            << QStringLiteral("Korvanta Tessaline PC - Sharing paused");
}

void MainWindowTest::showsStatus()
{
    QFETCH(int, activeSessions);
    QFETCH(bool, applicationRunning);
    QFETCH(QString, text);
    QFETCH(QString, dotColour);
    QFETCH(bool, stopEnabled);
    QFETCH(QString, trayToolTip);

    // Set before the window exists, so its first poll already returns this state.
    m_host.setActiveSessions(activeSessions);
    m_host.setApplicationRunning(applicationRunning);
    Window w;
    QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), text, PollTimeoutMs);
    QCOMPARE(w.statusDot()->styleSheet(), dotSheet(dotColour));
    QCOMPARE(w.stopButton()->isEnabled(), stopEnabled);
    QCOMPARE(w.systemTray()->toolTip(), trayToolTip);
}

void MainWindowTest::keepsTheErrorToolTip()
{
    Window w;
    emit w.api->errorOccurred(QStringLiteral("Connection refused"));
    QCOMPARE(w.statusText(), QStringLiteral("Local service unavailable"));
    QCOMPARE(w.statusDot()->styleSheet(), dotSheet(QStringLiteral("#B42318")));
    QCOMPARE(w.label("statusText")->toolTip(), QStringLiteral("Connection refused"));

    // A later good status replaces the text but keeps the last error as the tool tip.
    emit w.api->statusReceived(0, true);
    QCOMPARE(w.statusText(), QStringLiteral("Sharing paused - waiting for a device"));
    QCOMPARE(w.label("statusText")->toolTip(), QStringLiteral("Connection refused"));
    QVERIFY(w.stopButton()->isEnabled());

    // An error after sharing started disables Stop but leaves the tray as it was.
    emit w.api->errorOccurred(QStringLiteral("Timed out"));
    QVERIFY(!w.stopButton()->isEnabled());
    QCOMPARE(w.label("statusText")->toolTip(), QStringLiteral("Timed out"));
    QCOMPARE(w.systemTray()->toolTip(), QStringLiteral("Korvanta Tessaline PC - Sharing paused"));
}

void MainWindowTest::hidesOncePerSharingPeriod()
{
    Window w;
    w.window.show();

    // Running with no sessions already counts as sharing, so the window hides and one notice
    // appears.
    emit w.api->statusReceived(0, true);
    QVERIFY(w.window.isHidden());
    QCOMPARE(desktopNotices().size(), 1);
    QCOMPARE(noticeTitle(desktopNotices().first()), QStringLiteral("Sharing started"));

    // The user brought the window back: later sharing statuses and errors leave it.
    w.window.show();
    emit w.api->statusReceived(2, false);
    emit w.api->errorOccurred(QStringLiteral("Timed out"));
    emit w.api->statusReceived(1, true);
    QVERIFY(w.window.isVisible());
    QCOMPARE(desktopNotices().size(), 1);

    // Only Ready starts a new sharing period.
    emit w.api->statusReceived(0, false);
    QVERIFY(w.window.isVisible());
    // After Ready, any sharing status starts a new period: three sessions without running hides
    // the window again.
    emit w.api->statusReceived(3, false);
    QVERIFY(w.window.isHidden());
    QCOMPARE(desktopNotices().size(), 2);
}

void MainWindowTest::waitsForTheWizardBeforeHiding()
{
    Window w;
    w.window.show();
    // While the wizard is up, sharing statuses update the text yet neither hide the window nor
    // raise a notice.
    emit w.api->setupRequired();
    QVERIFY(w.wizard());

    emit w.api->statusReceived(1, false);
    QVERIFY(w.window.isVisible());
    QVERIFY(desktopNotices().isEmpty());
    QCOMPARE(w.statusText(), QStringLiteral("Sharing - 1 device(s) watching"));

    // Once the wizard has finished, the next sharing status is treated as the start of the period.
    static_cast<QDialog*>(w.wizard())->done(QDialog::Accepted);
    emit w.api->statusReceived(1, false);
    QVERIFY(w.window.isHidden());
    QCOMPARE(desktopNotices().size(), 1);
}

void MainWindowTest::closingHidesWithANotice()
{
    Window w;
    w.window.show();
    // close() returns false because the close event is ignored; the window only hides.
    QVERIFY(!w.window.close());
    QVERIFY(w.window.isHidden());
    QCOMPARE(desktopNotices().size(), 1);
    QCOMPARE(noticeTitle(desktopNotices().first()), QStringLiteral("Korvanta Tessaline PC"));

    // Sharing that starts while the window is already hidden is still announced.
    emit w.api->statusReceived(1, false);
    QCOMPARE(desktopNotices().size(), 2);
}

void MainWindowTest::listsDevices_data()
{
    QTest::addColumn<QByteArray>("devices");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("empty") << QByteArray("[]") << QStringList();
    // Status words: enabled false beats active ("Blocked"), session_only gives "Connected", active
    // gives "Watching", and anything else "Paired".
    QTest::newRow("state words") << QByteArray(R"([{"name": "Paired tab", "uuid": "u1"},
                          {"name": "Watching tab", "uuid": "u2", "active": true},
                          {"name": "Session tab", "uuid": "u3", "session_only": true},
                          {"name": "Blocked tab", "uuid": "u4", "enabled": false, "active": true}])")
                                 << QStringList{QStringLiteral("Paired tab|Paired|u1"),
                                                QStringLiteral("Watching tab|Watching|u2"),
                                                QStringLiteral("Session tab|Connected|u3"),
                                                QStringLiteral("Blocked tab|Blocked|u4")};
    // A non-object entry and a non-string name both give "Unnamed device", an empty name stays
    // empty, a non-string uuid gives no id, and non-boolean enabled or active values are ignored.
    QTest::newRow("odd values")
        << QByteArray(R"([7, {"name": 12, "uuid": 5}, {"name": "", "enabled": "no", "active": 1}])")
        << QStringList{QStringLiteral("Unnamed device|Paired|"),
                       QStringLiteral("Unnamed device|Paired|"), QStringLiteral("|Paired|")};
    QTest::newRow("markup stays text") << QByteArray(R"([{"name": "<b>Ward</b>", "uuid": "u9"}])")
                                       << QStringList{QStringLiteral("<b>Ward</b>|Paired|u9")};
}

void MainWindowTest::listsDevices()
{
    QFETCH(QByteArray, devices);
    QFETCH(QStringList, rows);

    Window w;
    // A first list is shown and then replaced, so rows must be rebuilt, not appended.
    emit w.api->clientsReceived(jsonArray(R"([{"name": "Old", "uuid": "old"}])"));
    emit w.api->clientsReceived(QJsonDocument::fromJson(devices).array());

    QStringList shown;
    for (int i = 0; i < w.devices()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = w.devices()->topLevelItem(i);
        shown << item->text(0) + '|' + item->text(1) + '|' + item->data(0, Qt::UserRole).toString();
    }
    QCOMPARE(shown, rows);
    // Rebuilding leaves nothing selected, so Remove stays off.
    QVERIFY(!w.removeButton()->isEnabled());
}

void MainWindowTest::removeFollowsTheSelection()
{
    Window w;
    const QJsonArray devices =
        jsonArray(R"([{"name": "With id", "uuid": "u1"}, {"name": "Without id"}])");
    emit w.api->clientsReceived(devices);

    // A device with no uuid cannot be removed, so selecting it keeps Remove disabled.
    w.devices()->setCurrentItem(w.devices()->topLevelItem(1));
    QVERIFY(!w.removeButton()->isEnabled());
    w.devices()->setCurrentItem(w.devices()->topLevelItem(0));
    QVERIFY(w.removeButton()->isEnabled());

    // Every list rebuilds the table and drops the selection.
    emit w.api->clientsReceived(devices);
    QVERIFY(w.devices()->selectedItems().isEmpty());
    QVERIFY(!w.removeButton()->isEnabled());
}

void MainWindowTest::removesTheSelectedDeviceAtTheHost()
{
    // Added before the window, so the first list poll already brings both.
    m_host.addDevice(QStringLiteral("Ward tablet"), QStringLiteral("uuid-ward"));
    m_host.addDevice(QStringLiteral("Desk phone"), QStringLiteral("uuid-desk"));
    Window w;
    QTRY_COMPARE_WITH_TIMEOUT(w.devices()->topLevelItemCount(), 2, PollTimeoutMs);

    // Row 1 holds the second device in the host's order; the unpair body must carry its uuid.
    w.devices()->setCurrentItem(w.devices()->topLevelItem(1));
    QTest::mouseClick(w.removeButton(), Qt::LeftButton);
    waitForRequest("POST", QStringLiteral("/api/clients/unpair"));
    QCOMPARE(jsonObject(lastRequest("POST", QStringLiteral("/api/clients/unpair")).body)
                 .value(QLatin1String("uuid"))
                 .toString(),
             QStringLiteral("uuid-desk"));
    // The next list poll no longer includes the removed device.
    QTRY_COMPARE_WITH_TIMEOUT(w.devices()->topLevelItemCount(), 1, PollTimeoutMs);
    QCOMPARE(w.devices()->topLevelItem(0)->text(0), QStringLiteral("Ward tablet"));
}

void MainWindowTest::showsTheWorkstationName_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("shown");

    // With no usable name configured the machine's host name shows, or the application name when
    // that is blank.
    const QString hostName = QSysInfo::machineHostName().trimmed();
    const QString fallback =
        hostName.isEmpty() ? QStringLiteral("Korvanta Tessaline PC") : hostName;
    QTest::newRow("trimmed") << QByteArray(R"({"tessaline_name": "  Ward 3  "})")
                             << QStringLiteral("Ward 3");
    QTest::newRow("absent") << QByteArray("{}") << fallback;
    QTest::newRow("blank") << QByteArray(R"({"tessaline_name": "   "})") << fallback;
    QTest::newRow("not a string") << QByteArray(R"({"tessaline_name": 42})") << fallback;
    // Only the ends are trimmed; inner whitespace such as a tab stays.
    QTest::newRow("not normalised")
        << QByteArray(R"({"tessaline_name": "Ward\t3"})") << QStringLiteral("Ward\t3");
    QTest::newRow("markup") << QByteArray(R"({"tessaline_name": "<i>Ward</i> &amp; co"})")
                            << QStringLiteral("<i>Ward</i> &amp; co");
}

void MainWindowTest::showsTheWorkstationName()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, shown);

    Window w;
    emit w.api->configReceived(jsonObject(config));
    QCOMPARE(w.label("workstationName")->text(), shown);
}

void MainWindowTest::selectsTheConfiguredDisplay()
{
    Window w;
    // Item data "Right" matches the second item, selecting index 1.
    emit w.api->configReceived(jsonObject(R"({"output_name": "Right"})"));
    QCOMPARE(w.displays()->currentIndex(), 1);

    // No item matches: the chooser stays where it is (names match case-sensitively).
    emit w.api->configReceived(jsonObject(R"({"output_name": "left"})"));
    QCOMPARE(w.displays()->currentIndex(), 1);
    // A non-string output_name matches nothing either.
    emit w.api->configReceived(jsonObject(R"({"output_name": 1})"));
    QCOMPARE(w.displays()->currentIndex(), 1);

    // The selection by code goes nowhere.
    QTest::qWait(500);
    QCOMPARE(lastRequest("POST", QStringLiteral("/api/config")).path, QString());
}

void MainWindowTest::sendsTheChosenDisplay()
{
    Window w;
    // Waits for the first config fetch, then clears, so only the POST from this change can be
    // seen.
    waitForRequest("GET", QStringLiteral("/api/config"));
    m_host.clearRequests();

    // A change made on the chooser itself, not by a received configuration, is sent to the host.
    w.displays()->setCurrentIndex(1);
    waitForRequest("POST", QStringLiteral("/api/config"));
    QCOMPARE(jsonObject(lastRequest("POST", QStringLiteral("/api/config")).body)
                 .value(QLatin1String("output_name"))
                 .toString(),
             QStringLiteral("Right"));
}

void MainWindowTest::promptsOncePerRequest_data()
{
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("prompts");

    // Each report is a request id; "-" stands for "nothing pending".
    QTest::newRow("same id twice") << QStringList{"A", "A"} << 1;
    // An empty id never prompts.
    QTest::newRow("empty id") << QStringList{""} << 0;
    // Each change of id opens a new prompt while earlier ones stay open, hence three.
    QTest::newRow("A then B then A") << QStringList{"A", "B", "A"} << 3;
    // "Nothing pending" between reports lets the same id prompt again.
    QTest::newRow("withdrawn and reported again") << QStringList{"A", "-", "A"} << 2;
    QTest::newRow("nothing pending") << QStringList{"-", "-"} << 0;
}

void MainWindowTest::promptsOncePerRequest()
{
    QFETCH(QStringList, reports);
    QFETCH(int, prompts);

    Window w;
    // Each report goes straight through the client's signal, with no network involved.
    for (const QString& id : reports)
        emit w.api->pendingConnectReceived(id != QLatin1String("-"), QStringLiteral("Tablet"), id,
                                           QStringLiteral("4711"), 30);
    QCOMPARE(w.openPrompts().size(), prompts);
    if (prompts == 0)
        return;

    // The prompt opened last carries the values of the last report.
    ConnectPromptDialog* prompt = w.openPrompts().last();
    QCOMPARE(prompt->findChild<QLabel*>("deviceName")->text(), QStringLiteral("Tablet"));
    QCOMPARE(prompt->findChild<QLabel*>("verificationCode")->text(), QStringLiteral("4711"));
    QCOMPARE(prompt->findChild<QLabel*>("countdown")->text(), QStringLiteral("Denying in 30s"));
    QCOMPARE(prompt->parentWidget(), &w.window);
}

void MainWindowTest::decisionsReachTheHost_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("remember");

    QTest::newRow("allow and remember") << true << true;
    QTest::newRow("allow once") << true << false;
    QTest::newRow("deny") << false << false;
}

void MainWindowTest::decisionsReachTheHost()
{
    QFETCH(bool, allow);
    QFETCH(bool, remember);

    Window w;
    // The window learns of this request only through its own pending-connect poll.
    const QString requestId = m_host.requestConnect(QStringLiteral("Ward tablet"), 60);
    QTRY_COMPARE_WITH_TIMEOUT(w.openPrompts().size(), 1, PollTimeoutMs);
    // Held in a QPointer because the prompt is expected to be deleted after the decision.
    QPointer<ConnectPromptDialog> prompt = w.openPrompts().first();

    prompt->findChild<QCheckBox*>()->setChecked(remember);
    QTest::mouseClick(prompt->findChild<QPushButton*>(allow ? "allowButton" : "denyButton"),
                      Qt::LeftButton);
    waitForRequest("POST", QStringLiteral("/api/connect-decision"));
    const QJsonObject decision =
        jsonObject(lastRequest("POST", QStringLiteral("/api/connect-decision")).body);
    QCOMPARE(decision.value(QLatin1String("requestId")).toString(), requestId);
    QCOMPARE(decision.value(QLatin1String("allow")).toBool(), allow);
    QCOMPARE(decision.value(QLatin1String("remember")).toBool(), remember);
    // The decided prompt is deleted, not just hidden.
    QTRY_VERIFY(prompt.isNull());

    // A remembered device joins the table; nothing prompts again for the same request.
    if (remember)
        QTRY_COMPARE_WITH_TIMEOUT(w.devices()->topLevelItemCount(), 1, PollTimeoutMs);
    QCOMPARE(w.prompts().size(), 0);
}

void MainWindowTest::announcesRequestsOnlyWhileHidden()
{
    // Balloons need a notification area; see shownBalloons.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no notification area to show balloons in");
    Window w;
    // A minimized window still counts as shown, so no balloon appears.
    w.window.showMinimized();
    emit w.api->pendingConnectReceived(true, QStringLiteral("Desk phone"), QStringLiteral("A"),
                                       QStringLiteral("1"), 30);
    QVERIFY(shownBalloons().isEmpty());

    // Only a hidden window announces the request with a balloon.
    w.window.hide();
    emit w.api->pendingConnectReceived(true, QStringLiteral("Ward tablet"), QStringLiteral("B"),
                                       QStringLiteral("2"), 30);
    const QList<Balloon> balloons = shownBalloons();
    QCOMPARE(balloons.size(), 1);
    QCOMPARE(balloons.first().title, QStringLiteral("Device wants to connect"));
    QCOMPARE(balloons.first().message, QStringLiteral("Ward tablet is waiting for approval."));
}

void MainWindowTest::balloonClickBringsThePromptOrTheWindow()
{
    Window w;
    w.window.show();
    w.window.hide();
    emit w.api->pendingConnectReceived(true, QStringLiteral("Tablet"), QStringLiteral("A"),
                                       QStringLiteral("1"), 30);
    ConnectPromptDialog* prompt = w.openPrompts().first();
    // Both the window and the prompt are now hidden, so the balloon click must choose between
    // them.
    prompt->hide();

    // While an undecided prompt exists, the click brings the prompt back and leaves the window
    // hidden.
    emit w.tray->notificationClicked();
    QVERIFY(prompt->isVisible());
    QVERIFY(w.window.isHidden());

    // Once the prompt has decided, a balloon click restores the window.
    QTest::mouseClick(prompt->findChild<QPushButton*>("denyButton"), Qt::LeftButton);
    emit w.tray->notificationClicked();
    QVERIFY(w.window.isVisible());
}

void MainWindowTest::noticePlacementAndFlags()
{
    Window w;
    w.window.show();
    w.window.close();
    QFrame* notice = desktopNotices().first();

    // Only the window type and these two hints are compared; other flags may vary by platform.
    QCOMPARE(notice->windowFlags() &
                 (Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QVERIFY(!notice->parentWidget());
    QCOMPARE(notice->width(), 360);
    QCOMPARE(notice->findChild<QLabel*>("noticeMessage")->text(), StillRunning);

    // The primary screen is 1920 x 1080 at (0, 0): 19 columns and 19 rows stay free.
    QCOMPARE(notice->x(), 1920 - 19 - 360);
    QCOMPARE(notice->y() + notice->height(), 1080 - 19);
}

void MainWindowTest::noticeClick_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("onTitle");
    QTest::addColumn<bool>("restores");

    QTest::newRow("left on the card") << Qt::LeftButton << false << true;
    QTest::newRow("left on the title") << Qt::LeftButton << true << true;
    QTest::newRow("right") << Qt::RightButton << false << false;
    QTest::newRow("middle") << Qt::MiddleButton << false << false;
}

void MainWindowTest::noticeClick()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, onTitle);
    QFETCH(bool, restores);

    Window w;
    w.window.show();
    w.window.close();
    // Minimizing then hiding means a restore must also clear the minimized state.
    w.window.showMinimized();
    w.window.hide();
    QPointer<QFrame> notice = desktopNotices().first();
    QWidget* target =
        onTitle ? static_cast<QWidget*>(notice->findChild<QLabel*>("noticeTitle")) : notice.data();
    // The labels let clicks through to the card, as a real pointer would find it.
    const QPoint position = target->mapTo(notice, QPoint(5, 5));
    QTest::mouseClick(notice, button, Qt::NoModifier, position);

    // Flushes pending deferred deletions so a notice closed by the click is gone before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(notice.isNull(), restores);
    QCOMPARE(w.window.isVisible(), restores);
    if (restores)
        QVERIFY(!w.window.isMinimized());
}

void MainWindowTest::noticeClosesByItself()
{
    Window w;
    w.window.close();
    QPointer<QFrame> notice = desktopNotices().first();

    // A left release outside the card does nothing.
    QTest::mouseRelease(notice, Qt::LeftButton, Qt::NoModifier, QPoint(-3, 10));
    QVERIFY(!notice.isNull());

    // Still present after 4.5 s and gone within two more, so the notice lives between 4.5 and 6.5
    // s.
    QTest::qWait(4500);
    QVERIFY(!notice.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 2000);
}

void MainWindowTest::setupRequiredByTheHost()
{
    // Unauthorized on the status request makes the window ask for setup.
    m_host.setFault(QStringLiteral("/api/status"), StandInHost::Fault::Unauthorized);
    // Running is set so that the disabled Stop below shows the setup state wins over it.
    m_host.setApplicationRunning(true);
    Window w;
    QTRY_VERIFY_WITH_TIMEOUT(w.wizard(), PollTimeoutMs);
    QCOMPARE(w.statusText(), QStringLiteral("Setup required"));
    QCOMPARE(w.statusDot()->styleSheet(), dotSheet(QStringLiteral("#B86800")));
    QVERIFY(!w.stopButton()->isEnabled());
}

void MainWindowTest::hostErrorsShowAsUnavailable()
{
    // A body that is not JSON is an error, not a request for setup, so no wizard opens.
    m_host.setFault(QStringLiteral("/api/status"), StandInHost::Fault::NotJson);
    Window w;
    QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QStringLiteral("Local service unavailable"),
                              PollTimeoutMs);
    QCOMPARE(w.label("statusText")->toolTip(),
             QStringLiteral("The local service returned an invalid response."));
    QVERIFY(!w.stopButton()->isEnabled());
    QVERIFY(!w.wizard());
}

void MainWindowTest::waitsForTheCertificate()
{
    // Credentials are stored, but no certificate is there to pin.
    QTemporaryDir emptyConfig;
    // Only the window's construction sees the empty directory; the earlier value is put back right
    // after.
    const QByteArray configDir = qgetenv("TESSALINE_CONFIG_DIR");
    qputenv("TESSALINE_CONFIG_DIR", emptyConfig.path().toUtf8());
    Window w;
    qputenv("TESSALINE_CONFIG_DIR", configDir);
    QSignalSpy errors(w.api, &ApiClient::errorOccurred);

    // Each of the poll's four requests reports it; the wizard is not needed.
    QTRY_COMPARE(errors.size(), 4);
    QCOMPARE(w.statusText(), QStringLiteral("Local service unavailable"));
    QCOMPARE(w.label("statusText")->toolTip(),
             QStringLiteral("Waiting for the local service certificate."));
    QVERIFY(!w.wizard());
}

void MainWindowTest::completedSetupIsStoredAndSent()
{
    QSettings().setValue(SetupCompletedKey, false);
    Window w;
    QTRY_VERIFY(w.wizard());
    // Waits out the first poll and its late arrivals before clearing, so the POST and GET seen
    // later come from the completion.
    waitForRequest("GET", QStringLiteral("/api/config"));
    QTest::qWait(300);
    m_host.clearRequests();

    // Emitted directly, as if the user finished the wizard.
    emit w.wizard()->setupCompleted(QStringLiteral("Ward 3"), QStringLiteral("Right"));
    QVERIFY(QSettings().value(SetupCompletedKey).toBool());
    // Completion resets the status to its initial text until the next poll answers.
    QCOMPARE(w.statusText(), QStringLiteral("Checking local service..."));

    waitForRequest("POST", QStringLiteral("/api/config"));
    const QJsonObject written = jsonObject(lastRequest("POST", QStringLiteral("/api/config")).body);
    QCOMPARE(written.value(QLatin1String("tessaline_name")).toString(), QStringLiteral("Ward 3"));
    QCOMPARE(written.value(QLatin1String("output_name")).toString(), QStringLiteral("Right"));
    // The follow-up poll comes well before the next tick of the timer.
    QTRY_VERIFY_WITH_TIMEOUT(
        !lastRequest("GET", QStringLiteral("/api/pending-connect")).path.isEmpty(), 1000);
}

void MainWindowTest::opensOneDialogOfEachKind()
{
    Window w;
    QPushButton* settingsLink = w.window.findChild<QPushButton*>("linkButton");
    QTest::mouseClick(settingsLink, Qt::LeftButton);
    // A second click while a dialog is open must not create another.
    QTest::mouseClick(settingsLink, Qt::LeftButton);
    QCOMPARE(w.window.findChildren<SettingsDialog*>().size(), 1);
    QPointer<SettingsDialog> first = w.window.findChild<SettingsDialog*>();
    QVERIFY(first->isVisible());

    // Rejecting deletes the dialog, which nulls the QPointer; a new click then opens a fresh one.
    first->reject();
    QTRY_VERIFY(first.isNull());
    QTest::mouseClick(settingsLink, Qt::LeftButton);
    QCOMPARE(w.window.findChildren<SettingsDialog*>().size(), 1);

    emit w.api->setupRequired();
    // A repeated setupRequired likewise leaves a single wizard.
    emit w.api->setupRequired();
    QCOMPARE(w.window.findChildren<SetupWizard*>().size(), 1);
    QVERIFY(w.wizard()->isVisible());
}

void MainWindowTest::sharingActionsReachTheHost()
{
    m_host.setApplicationRunning(true);
    Window w;
    // Stop turns on only after a poll reports the application running.
    QTRY_VERIFY_WITH_TIMEOUT(w.stopButton()->isEnabled(), PollTimeoutMs);
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    waitForRequest("POST", QStringLiteral("/api/sharing/stop"));
    QTRY_COMPARE_WITH_TIMEOUT(w.statusText(), QStringLiteral("Ready - waiting for a device"),
                              PollTimeoutMs);

    // The tray's menu actions are emitted directly as signals.
    emit w.tray->resetDisplayRequested();
    waitForRequest("POST", QStringLiteral("/api/reset-display-device-persistence"));
    emit w.tray->restartSharingRequested();
    waitForRequest("POST", QStringLiteral("/api/restart"));
}

void MainWindowTest::helpOpensOnePage()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "openUrl");
    Window w;
    QTest::mouseClick(w.button(QStringLiteral("Help")), Qt::LeftButton);
    emit w.tray->helpRequested();
    // Unset before the checks, so a failing check does not leave the handler pointing at the local
    // catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(catcher.urls.size(), 2);
    // Both the button and the tray open the same page.
    QCOMPARE(catcher.urls[0], catcher.urls[1]);
    QCOMPARE(catcher.urls[0].scheme(), QStringLiteral("https"));
    QVERIFY(catcher.urls[0].isValid());
}

void MainWindowTest::quitEndsTheProgram_data()
{
    QTest::addColumn<std::function<void(Window&)>>("prepare");

    QTest::newRow("window shown") << std::function<void(Window&)>([](Window&) {});
    QTest::newRow("wizard open") << std::function<void(Window&)>(
        [](Window& w) { emit w.api->setupRequired(); });
    QTest::newRow("IT settings open") << std::function<void(Window&)>([](Window& w) {
        QTest::mouseClick(w.window.findChild<QPushButton*>("linkButton"), Qt::LeftButton);
    });
    QTest::newRow("approval prompt open") << std::function<void(Window&)>([](Window& w) {
        emit w.api->pendingConnectReceived(true, QStringLiteral("Tablet"), QStringLiteral("A"),
                                           QStringLiteral("1"), 60);
    });
}

void MainWindowTest::quitEndsTheProgram()
{
    QFETCH(std::function<void(Window&)>, prepare);

    Window w;
    w.window.show();
    prepare(w);
    // quitRequested fires from inside the loop that exec starts below.
    QTimer::singleShot(100, w.tray, &TrayIcon::quitRequested);
    // Should quit fail, this ends the loop with another code.
    QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(1); });
    // A result of 0 means quit ended the loop, whatever window the row left open.
    QCOMPARE(QCoreApplication::exec(), 0);
}

void MainWindowTest::destroysTheClientOnce()
{
    auto w = std::make_unique<Window>();
    QSignalSpy destroyed(w->api, &QObject::destroyed);
    w.reset();
    // The client is destroyed exactly once when the window goes.
    QCOMPARE(destroyed.size(), 1);
}

int main(int argc, char** argv)
{
    // Two screens of different sizes, whatever the machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG);
    // The platform variable must be set before QApplication is built, since that is when the
    // platform is chosen.
    QApplication app(argc, argv);
    MainWindowTest test;
    // A hand-written main instead of QTEST_MAIN, so the environment is in place first.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"

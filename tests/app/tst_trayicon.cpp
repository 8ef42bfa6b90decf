/*
 * Exercises TrayIcon through the QSystemTrayIcon it owns as a child, reached with findChild. The
 * tests cover the context menu's entries and icons, the signals that entries and activations emit,
 * the tool tip for each sharing state, and the balloons it shows. Balloons are read back through
 * shownBalloons, and those tests skip when no system tray is available. initTestCase first
 * requires notificationAreaReady. Each test builds its own TrayIcon with a null parent, so no
 * state carries from one test to the next.
 */
#include "trayicon.h"

#include "shownballoons.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// findChild searches recursively and returns the first QSystemTrayIcon found, or null when there
// is none.
QSystemTrayIcon* systemIcon(TrayIcon& tray)
{
    return tray.findChild<QSystemTrayIcon*>();
}

// Icons are compared by rendering both at 16 by 16 and comparing the pixels of the images, since
// QIcon offers no equality of its own.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

class TrayIconTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsIconAndReadyToolTip();
    void offersTheMenu();
    void menuEntriesEmitTheirSignals();
    void activationReasons_data();
    void activationReasons();
    void balloonClickIsReported();
    void toolTipFollowsState_data();
    void toolTipFollowsState();
    void stateBalloons_data();
    void stateBalloons();
    void operationBalloons_data();
    void operationBalloons();
    void repeatedStateChangesNothing();
    void deletesItsMenu();
};

void TrayIconTest::initTestCase()
{
    // Fails the whole run up front when notificationAreaReady returns false, instead of letting
    // each test fail separately.
    QVERIFY(notificationAreaReady());
}

void TrayIconTest::showsIconAndReadyToolTip()
{
    TrayIcon tray(nullptr);
    QVERIFY(tray.isVisible());
    QCOMPARE(systemIcon(tray)->toolTip(), QStringLiteral("Korvanta Tessaline PC - Ready"));
}

void TrayIconTest::offersTheMenu()
{
    TrayIcon tray(nullptr);
    QMenu* menu = systemIcon(tray)->contextMenu();
    QVERIFY(menu);

    // An empty text marks a separator. Its StandardPixmap(-1) is never looked up, because the loop
    // only checks isSeparator for such rows.
    const QList<QPair<QString, QStyle::StandardPixmap>> expected = {
        {QStringLiteral("Open Tessaline PC"), QStyle::SP_ComputerIcon},
        {QStringLiteral("Connect a device..."), QStyle::SP_DialogYesButton},
        {QString(), QStyle::StandardPixmap(-1)},
        {QStringLiteral("Restart sharing"), QStyle::SP_BrowserReload},
        {QStringLiteral("Reset display settings"), QStyle::SP_DesktopIcon},
        {QString(), QStyle::StandardPixmap(-1)},
        {QStringLiteral("Help"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("Quit window"), QStyle::SP_DialogCloseButton},
    };
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (expected[i].first.isEmpty()) {
            QVERIFY(actions[i]->isSeparator());
            continue;
        }
        QCOMPARE(actions[i]->text(), expected[i].first);
        // The expected icons come from the current QApplication style, so the check follows
        // whatever style is active.
        QCOMPARE(iconImage(actions[i]->icon()),
                 iconImage(QApplication::style()->standardIcon(expected[i].second)));
    }
}

void TrayIconTest::menuEntriesEmitTheirSignals()
{
    TrayIcon tray(nullptr);
    // Listed in menu order with the separators left out, so the i-th non-separator entry must emit
    // the i-th signal.
    const QList<void (TrayIcon::*)()> signalsInMenuOrder = {
        &TrayIcon::openRequested,           &TrayIcon::connectDeviceRequested,
        &TrayIcon::restartSharingRequested, &TrayIcon::resetDisplayRequested,
        &TrayIcon::helpRequested,           &TrayIcon::quitRequested,
    };
    QList<QAction*> entries = systemIcon(tray)->contextMenu()->actions();
    entries.removeIf([](QAction* action) { return action->isSeparator(); });
    QCOMPARE(entries.size(), signalsInMenuOrder.size());

    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Fresh spies for each entry. Triggering the third entry, Restart sharing, must give
        // counts 0,0,1,0,0,0 across the six signals.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (auto signal : signalsInMenuOrder)
            spies << std::make_shared<QSignalSpy>(&tray, signal);
        entries[i]->trigger();
        for (qsizetype j = 0; j < spies.size(); ++j)
            QCOMPARE(spies[j]->size(), i == j ? 1 : 0);
    }
}

void TrayIconTest::activationReasons_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("openRequests");

    // Only single and double clicks request the window; middle click, the context-menu click and
    // Unknown emit nothing.
    QTest::newRow("click") << QSystemTrayIcon::Trigger << 1;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << 1;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << 0;
    QTest::newRow("context menu") << QSystemTrayIcon::Context << 0;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << 0;
}

void TrayIconTest::activationReasons()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, openRequests);

    TrayIcon tray(nullptr);
    QSignalSpy opened(&tray, &TrayIcon::openRequested);
    // Emits the QSystemTrayIcon signal directly, as the platform would on a click, so no real
    // input is needed.
    emit systemIcon(tray)->activated(reason);
    QCOMPARE(opened.size(), openRequests);
}

void TrayIconTest::balloonClickIsReported()
{
    TrayIcon tray(nullptr);
    QSignalSpy clicked(&tray, &TrayIcon::notificationClicked);
    emit systemIcon(tray)->messageClicked();
    QCOMPARE(clicked.size(), 1);
}

void TrayIconTest::toolTipFollowsState_data()
{
    // Each row applies states in order to a new tray. The first state set never shows a balloon,
    // and moving into Sharing shows none either. Moving to Paused shows Sharing paused, and
    // returning to Ready shows Sharing stopped. An empty balloonTitle means no balloon is
    // expected.
    QTest::addColumn<QList<TrayIcon::SharingState>>("states");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("balloonTitle");

    using S = TrayIcon::SharingState;
    QTest::newRow("first paused: no balloon")
        << QList<S>{S::Paused} << QStringLiteral("Korvanta Tessaline PC - Sharing paused")
        << QString();
    QTest::newRow("first ready: no balloon")
        << QList<S>{S::Ready} << QStringLiteral("Korvanta Tessaline PC - Ready") << QString();
    QTest::newRow("to sharing: no balloon")
        << QList<S>{S::Ready, S::Sharing} << QStringLiteral("Korvanta Tessaline PC - Sharing")
        << QString();
    QTest::newRow("sharing to paused") << QList<S>{S::Sharing, S::Paused}
                                       << QStringLiteral("Korvanta Tessaline PC - Sharing paused")
                                       << QStringLiteral("Sharing paused");
    QTest::newRow("ready to paused")
        << QList<S>{S::Ready, S::Paused} << QStringLiteral("Korvanta Tessaline PC - Sharing paused")
        << QStringLiteral("Sharing paused");
    QTest::newRow("sharing to ready")
        << QList<S>{S::Sharing, S::Ready} << QStringLiteral("Korvanta Tessaline PC - Ready")
        << QStringLiteral("Sharing stopped");
    QTest::newRow("paused to ready")
        << QList<S>{S::Paused, S::Ready} << QStringLiteral("Korvanta Tessaline PC - Ready")
        << QStringLiteral("Sharing stopped");
}

void TrayIconTest::toolTipFollowsState()
{
    QFETCH(QList<TrayIcon::SharingState>, states);
    QFETCH(QString, toolTip);

    TrayIcon tray(nullptr);
    for (TrayIcon::SharingState state : states)
        tray.setSharingState(state);
    QCOMPARE(systemIcon(tray)->toolTip(), toolTip);
}

void TrayIconTest::stateBalloons_data()
{
    // Reuses the same rows, so each state sequence is checked once for its tool tip and once for
    // its balloon.
    toolTipFollowsState_data();
}

void TrayIconTest::stateBalloons()
{
    QFETCH(QList<TrayIcon::SharingState>, states);
    QFETCH(QString, balloonTitle);
    // Balloons show only where a notification area runs (the run under Xvfb
    // with a tray); elsewhere Qt drops them.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no notification area to show balloons in");

    TrayIcon tray(nullptr);
    for (TrayIcon::SharingState state : states)
        tray.setSharingState(state);
    const QList<Balloon> balloons = shownBalloons();
    // Expects no balloon when the title is empty, otherwise exactly one. For example, ready to
    // paused must show a single balloon titled Sharing paused and nothing for the first state.
    QCOMPARE(balloons.size(), balloonTitle.isEmpty() ? 0 : 1);
    if (!balloonTitle.isEmpty())
        QCOMPARE(balloons.first().title, balloonTitle);
}

void TrayIconTest::operationBalloons_data()
{
    // Each row carries the call that shows its balloon, so one test body covers both argument-free
    // members and lambdas that pass a device name.
    QTest::addColumn<std::function<void(TrayIcon&)>>("show");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    const QString stillRunning =
        QStringLiteral("Korvanta Tessaline PC is still running in the background.");
    QTest::newRow("closed") << std::function<void(TrayIcon&)>(&TrayIcon::showCloseNotice)
                            << QStringLiteral("Korvanta Tessaline PC") << stillRunning;
    QTest::newRow("sharing in background")
        << std::function<void(TrayIcon&)>(&TrayIcon::showSharingInBackground)
        << QStringLiteral("Sharing started") << stillRunning;
    QTest::newRow("connection request") << std::function<void(TrayIcon&)>([](TrayIcon& tray) {
        tray.showConnectionRequest(QStringLiteral("Ward tablet"));
    }) << QStringLiteral("Device wants to connect")
                                        << QStringLiteral("Ward tablet is waiting for approval.");
    // An empty device name is inserted as is, leaving the message to begin with a space.
    QTest::newRow("connection request without name")
        << std::function<void(TrayIcon&)>(
               [](TrayIcon& tray) { tray.showConnectionRequest(QString()); })
        << QStringLiteral("Device wants to connect") << QStringLiteral(" is waiting for approval.");
}

void TrayIconTest::operationBalloons()
{
    QFETCH(std::function<void(TrayIcon&)>, show);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // Balloons show only where a notification area runs (the run under Xvfb
    // with a tray); elsewhere Qt drops them.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("no notification area to show balloons in");

    TrayIcon tray(nullptr);
    show(tray);
    const QList<Balloon> balloons = shownBalloons();
    QCOMPARE(balloons.size(), 1);
    QCOMPARE(balloons.first().title, title);
    QCOMPARE(balloons.first().message, message);

    // The spy is attached after the balloon is shown, so its single count comes only from the
    // emitted messageClicked.
    QSignalSpy clicked(&tray, &TrayIcon::notificationClicked);
    emit systemIcon(tray)->messageClicked();
    QCOMPARE(clicked.size(), 1);
}

// Setting the state it already holds must leave the tool tip alone; rewriting it would replace the
// marker with the sharing text.
void TrayIconTest::repeatedStateChangesNothing()
{
    TrayIcon tray(nullptr);
    tray.setSharingState(TrayIcon::Sharing);
    // A tool tip changed by hand shows whether the repeat touched it.
    systemIcon(tray)->setToolTip(QStringLiteral("marker"));
    tray.setSharingState(TrayIcon::Sharing);
    QCOMPARE(systemIcon(tray)->toolTip(), QStringLiteral("marker"));
}

void TrayIconTest::deletesItsMenu()
{
    // Created on the heap so it can be deleted partway through and the menu checked afterwards.
    auto* tray = new TrayIcon(nullptr);
    QPointer<QMenu> menu = systemIcon(*tray)->contextMenu();
    delete tray;
    // QPointer turns null once the QMenu is destroyed, so deleting the tray must also destroy the
    // menu it created.
    QVERIFY(menu.isNull());
}

QTEST_MAIN(TrayIconTest)
#include "tst_trayicon.moc"

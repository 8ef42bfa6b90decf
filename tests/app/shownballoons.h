#pragma once

#include <QList>
#include <QString>

struct Balloon
{
    QString title;
    QString message;
};

// The tray balloons on screen. Qt draws them itself where the notification
// area speaks the XEmbed protocol, as the tray of the test runs under Xvfb does;
// elsewhere it drops them and this list stays empty.
QList<Balloon> shownBalloons();

// Whether balloons can show. A run that was given a notification area (it sets
// TESSALINE_EXPECT_TRAY) waits for the tray to come up and fails without one.
bool notificationAreaReady();

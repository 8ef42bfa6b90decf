#include "messageboxcatcher.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxCatcher::MessageBoxCatcher()
{
    // The box runs its own event loop, so it is found by polling from there.
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::closeOpenBox);
    m_timer.start(10);
}

void MessageBoxCatcher::closeOpenBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    m_timer.stop();
    m_caught = true;
    m_title = box->windowTitle();
    m_text = box->text();
    box->done(QMessageBox::Ok);
}

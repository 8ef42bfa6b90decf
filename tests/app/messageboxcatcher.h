#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Closes the next message box that opens and keeps its title and text, so
// that a test can drive code that warns through a modal box.
class MessageBoxCatcher : public QObject
{
    Q_OBJECT

public:
    MessageBoxCatcher();

    bool caught() const { return m_caught; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    void closeOpenBox();

    QTimer m_timer;
    bool m_caught = false;
    QString m_title;
    QString m_text;
};

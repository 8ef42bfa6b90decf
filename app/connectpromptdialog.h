#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QTimer;

// Asks whether a device may connect, showing the code the device also shows.
// Reports exactly one decision; the end of the countdown denies.
class ConnectPromptDialog : public QDialog
{
    Q_OBJECT

public:
    ConnectPromptDialog(const QString& deviceName, const QString& verificationCode, int secondsLeft,
                        QWidget* parent);

signals:
    void decisionMade(bool allow, bool remember);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateCountdown();
    void countDown();
    void finishDecision(bool allow);

    QCheckBox* m_rememberCheck = nullptr;
    QLabel* m_countdownLabel = nullptr;
    QTimer* m_timer = nullptr;
    int m_secondsLeft;
    bool m_decided = false;
};

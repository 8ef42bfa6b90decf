#pragma once

#include <QWizard>

class ApiClient;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The first-run wizard: secures local access to the host, names the
// workstation, chooses the scanner's screen and shows the readiness checks.
// It cannot be cancelled or closed; Finish is the only way out.
class SetupWizard : public QWizard
{
    Q_OBJECT

public:
    SetupWizard(ApiClient* api, QWidget* parent);

    void accept() override;
    void reject() override;
    bool validateCurrentPage() override;

signals:
    void setupCompleted(const QString& workstationName, const QString& outputName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWizardPage* buildWelcomePage();
    QWizardPage* buildNamePage();
    QWizardPage* buildDisplayPage();
    QWizardPage* buildCheckPage();
    void populateDisplays();
    void updateThumbnail();

    void showLocalAccessReady();
    void showLocalAccessError();
    void onStatusReceived();
    void onErrorOccurred();
    void onPageChanged(int id);

    void updateReadiness();
    static void setCheckStatus(QLabel* label, bool ok, const QString& okText,
                               const QString& problemText);
    bool firewallRulePresent() const;
    bool localNetworkReachable() const;

    ApiClient* m_api;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_retryButton = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_displayCombo = nullptr;
    QLabel* m_previewLabel = nullptr;
    QLabel* m_serviceCheckLabel = nullptr;
    QLabel* m_firewallCheckLabel = nullptr;
    QLabel* m_networkCheckLabel = nullptr;
    QTimer* m_thumbnailTimer = nullptr;
    bool m_localAccessReady = false;
    bool m_serviceRunning = false;
};

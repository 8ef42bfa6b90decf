#pragma once

#include <QDialog>

class ApiClient;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QJsonObject;
class QLineEdit;
class QSpinBox;

// Edits the streaming host's settings. The configuration is read once, while
// the dialog is built; a save hands the values to the client and closes at
// once, so its outcome reaches the user through the main window.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SettingsDialog(ApiClient* api, const QJsonObject& config, QWidget* parent);

    void save();

private:
    QWidget* buildGeneralTab(const QJsonObject& config);
    QWidget* buildAdvancedTab(const QJsonObject& config);
    QGroupBox* buildIdentityGroup(const QJsonObject& config);
    QGroupBox* buildAudioGroup(const QJsonObject& config);
    QGroupBox* buildRemoteControlGroup(const QJsonObject& config);
    QGroupBox* buildStreamingGroup(const QJsonObject& config);
    QGroupBox* buildMaintenanceGroup();
    QDialogButtonBox* buildButtonBox();
    QJsonObject extraSettings() const;

    ApiClient* m_api;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_displayCombo = nullptr;
    QCheckBox* m_audioCheck = nullptr;
    QCheckBox* m_keyboardCheck = nullptr;
    QCheckBox* m_mouseCheck = nullptr;
    QCheckBox* m_penTouchCheck = nullptr;
    QComboBox* m_encoderCombo = nullptr;
    QSpinBox* m_bitrateSpin = nullptr;
    QComboBox* m_encryptionCombo = nullptr;
};

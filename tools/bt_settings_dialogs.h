// The Bluetooth dialogs: the advanced-settings grid, the Bluetooth module settings and the service-mask window.
#pragma once

#include "tools/bt_settings_plan.h"

#include <QDialog>
#include <QFrame>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDevPrt;
class ToolHost;

// A grid of buttons for further settings; today one, the Bluetooth settings.
class TfrmAdvancedSettings : public QDialog
{
    Q_OBJECT

public:
    TfrmAdvancedSettings(ToolHost* host, TDevPrt* dev, QWidget* parent = nullptr);
    void ApplyLanguage();
    void btnSetBTFunctionClick();

private:
    ToolHost* host_;
    TDevPrt* dev_;
};

// The Bluetooth module settings: three options, the service mask, the module version and two actions.
class TfrmSet_Bt_1 : public QDialog
{
    Q_OBJECT

public:
    // `rows`: the rows the model has (the current model's features when not given).
    TfrmSet_Bt_1(ToolHost* host, TDevPrt* dev, std::optional<btset::BtRows> rows = std::nullopt,
                 QWidget* parent = nullptr);
    void ApplyLanguage();
    void ApplyFeatures();
    void btnGetClick();
    void btnSetClick();
    void btnBt_enter_otaClickClick();
    void btnBt_para_resetClick();
    // True when the mask may be written (or its edit is not in use); otherwise the invalid-mask message.
    bool CheckSvcMask();

private:
    // The value of the option row's selected caption, empty without a selection.
    QString selectedValue(int row) const;
    void selectReply(int row, const std::optional<QString>& reply);
    ToolHost* host_;
    TDevPrt* dev_;
    btset::BtRows rows_;
    // Values at 0, 1 and captions at 2, 3 of each option row (simple pairing, multi-connection, random address).
    std::array<std::array<QString, 4>, 3> words_;
    QComboBox* combos_[3] = {};
    QLineEdit* mask_ = nullptr;
    QLineEdit* version_ = nullptr;
};

// Reads and writes only the service mask.
class TfraSet_Bt_svcmask : public QFrame
{
    Q_OBJECT

public:
    TfraSet_Bt_svcmask(ToolHost* host, TDevPrt* dev, QWidget* parent = nullptr);
    void ApplyLanguage();
    void btnGetbt_svcmaskClick();
    void btnSetbt_svcmaskClick();

private:
    ToolHost* host_;
    TDevPrt* dev_;
    QLineEdit* mask_ = nullptr;
};

class TfrmSet_Bt_svcmask : public QDialog
{
    Q_OBJECT

public:
    TfrmSet_Bt_svcmask(ToolHost* host, TDevPrt* dev, QWidget* parent = nullptr);
    void ApplyLanguage();
    TfraSet_Bt_svcmask* Frame = nullptr;
};

// Shows the service-mask window modally.
void ShowBtSvcmaskForm(ToolHost* host, QWidget* parent);

// The main window's Bluetooth menu items. Each opens and closes the port through the device object and
// shows an information box only when the printer answered or every command was written.
void ShowBtSvcMaskInfo(ToolHost* host);       // "mitembt_svcmask"
void ShowBtVersionInfo(ToolHost* host);       // "mitemBt_get_version"
void BtEnterOtaFromMenu(ToolHost* host);      // "mitemBt_enter_ota": with the printer reset
void BtParaResetFromMenu(ToolHost* host);     // "mitemBt_para_reset"

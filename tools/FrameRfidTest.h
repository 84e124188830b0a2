// The RFID test frame: calibration, read and write power, tag position offset and a tag read, through the device object.
#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class TDevPrt;

class TfraRfidTest : public QFrame
{
    Q_OBJECT

public:
    // Talks to the printer through `dev` (the program's device object; tests pass their own).
    explicit TfraRfidTest(TDevPrt* dev, QWidget* parent = nullptr);

    // Captions from the language texts; refills the area list and selects its first item.
    void InitLanguage();

    // Button handlers (public for the tests).
    void btnCalibrateClick();
    void btnReadPower_GetClick();
    void btnReadPower_SetClick();
    void btnWritePower_GetClick();
    void btnWritePower_SetClick();
    void btnPosOffset_GetClick();
    void btnPosOffset_SetClick();
    void btnRfid_GetClick();

private:
    // Reads one value into `edit`; a failed read names the value by the caption of its label `labelName`.
    void readValue(QLineEdit* edit, const QByteArray& word, const char* labelName);
    void setPower(QLineEdit* edit, const QByteArray& word, const char* handler);
    void setValue(QLineEdit* edit, const QByteArray& word, const char* handler);
    void showSuccess();
    void showBreakDown(const QString& message, const char* handler);
    QString successText() const;

    TDevPrt* dev_ = nullptr;
    QLineEdit* edtReadPower_ = nullptr;
    QLineEdit* edtWritePower_ = nullptr;
    QLineEdit* edtPosOffset_ = nullptr;
    QLineEdit* edtReadLength_ = nullptr;
    QLineEdit* edtRfid_ = nullptr;
    QComboBox* cbxRfid_ = nullptr;
    QLabel* lblRfidInputLength_ = nullptr;
};

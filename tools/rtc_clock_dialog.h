// The printer clock dialog: reads the printer's clock, fills in the computer's time and sets the clock.
#pragma once

#include <QDialog>
#include <QTimeZone>

class QLineEdit;
class ToolHost;

class Tfrm_RTC : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_RTC(ToolHost* host, QWidget* parent = nullptr);

    // The zone a V10 printer's clock is converted with ("FTNNo_Rtc_SetIsY"): the system zone unless a
    // test sets another.
    QTimeZone Zone = QTimeZone::systemTimeZone();

    void InitLanguage();
    void btnGetClick();  // ReadClock
    void btnGetNowClick();
    void btnSetupClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit(int i) const { return edits_[i]; }
    ToolHost* host_;
    QLineEdit* edits_[6] = {};
};

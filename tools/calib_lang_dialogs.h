// The advanced calibration dialog (paper and gap length) and the printer display-language dialog.
#pragma once

#include "printer/mdlZumoVarLists.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class TDevPrt;
class ToolHost;

// Sets the calibration paper length and gap length of a V10 printer.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(ToolHost* host, QWidget* parent = nullptr);
    void ApplyLanguage();
    void btnSetClick();

private:
    ToolHost* host_;
    QLineEdit* paper_ = nullptr;
    QLineEdit* gap_ = nullptr;
};

// Chooses the language of the printer's display. The current one is read when the dialog is created (V20).
class TfrmDisplayLang : public QDialog
{
    Q_OBJECT

public:
    // `dev` is the device object the V10 write goes through (the printer-state object's when null).
    TfrmDisplayLang(ToolHost* host, TDevPrt* dev, QWidget* parent = nullptr);
    void ApplyLanguage();
    void ReadCurrent();
    // True when the combo's text is a caption of the display-language list; otherwise the please-select
    // message.
    bool CheckSelection();
    void btnSetClick();

private:
    ToolHost* host_;
    TDevPrt* dev_;
    QComboBox* combo_ = nullptr;
    OptionList list_;
};

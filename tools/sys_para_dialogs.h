// The system-options dialog of the utility itself and the About box.
#pragma once

#include "tools/sys_para_plan.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTabWidget;

class TfrmSysPara : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSysPara(QWidget* parent = nullptr);
    void BuildRows();
    void ApplyLanguage();
    void LoadValues();
    void btnOkClick();
    // The pages as they were decided for this showing.
    syspara::Pages ShownPages;

private:
    QComboBox* combo(const char* name) const;
    syspara::Lists lists_;
    QTabWidget* tabs_ = nullptr;
};

class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    void InitLanguage();
    // The edition's logo (when it shows one) in Image1, 210 x 124.
    void LoadLogo();
    void lblWS1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

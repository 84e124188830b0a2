// Debug-mode chooser of the edition settings (ToolType and OemCo), offered before Option.ini is read.
#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;

class TfrmTestCfg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTestCfg(QWidget* parent = nullptr);

    // Interval of the timer that closes the window by itself, milliseconds.
    static constexpr int kCloseAfterMs = 1000;

    // Chosen with "Change"; both empty otherwise.
    QString ResultToolType;
    QString ResultOemCo;

    QTabWidget* pgcMain = nullptr;
    QWidget* tabsA = nullptr;
    QPlainTextEdit* mmoA = nullptr;
    QWidget* tabsB = nullptr;
    QComboBox* cmbOemCo = nullptr;
    QComboBox* cmbToolType = nullptr;
    QPushButton* btnChangeA = nullptr;
    QWidget* tabsC = nullptr;
    QComboBox* cmbToolBar = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmCloseF = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnChangeAClick();
};

// Shows the chooser modally; both results are empty unless "Change" was pressed with both combo texts
// non-empty.
void ShowTestConfig(QString& toolType, QString& oemCo);

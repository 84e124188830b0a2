// The printer identity form (factory mode) and the small editor of its choice lists.
#pragma once

#include "tools/identity_lists.h"
#include "tools/identity_plan.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ToolHost;

// Edits one choice list: add, delete the selected name, delete all.
class TForm4 : public QDialog
{
    Q_OBJECT

public:
    // `manufacturer`: the section of the printer-name list (empty for the other kinds).
    TForm4(idlist::ListKind kind, const QString& manufacturer, QWidget* parent = nullptr);
    idlist::ListKind ListKind;
    QString Manufacturer;

    void ApplyLanguage();
    void LoadItems();
    void btnIPOKClick();    // add
    void Button1Click();    // delete the selected name
    void Button2Click();    // delete all
    // Writes the shown items to the kind's list; false (with an error box) when the file was not written.
    bool SaveModelList();

private:
    QListWidget* list_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

// Reads and writes the printer's identity: model, manufacturer, printer name, print-head maker, screen
// name, and the self-test page switches.
class TForm5 : public QDialog
{
    Q_OBJECT

public:
    // `context`: the printer as the form sees it (the current model's when not given).
    explicit TForm5(ToolHost* host, std::optional<identity::Context> context = std::nullopt, QWidget* parent = nullptr);

    // True once a write was started: the opener connects to the printer again.
    bool Written = false;

    void ApplyLanguage();
    // The list loading and reading of FormShow (also called by showEvent on the first showing).
    void ReadPrinter();
    void LoadModelList();
    // Fills ComboBox2 with the manufacturer's printer names; with `read` also selects the name read last.
    void LoadPrinterNames(bool read);
    void btnIPOKClick();
    void cmbZHeadCloseChange();
    void ComboBox1Change();
    // The edit buttons: the list editor of their kind.
    void EditList(idlist::ListKind kind);
    // Entering the printer-name, print-head and screen combos: once per move of the focus to the combo,
    // not when the focus only comes back to it (the window activated again, its list closed).
    void ComboBox2Enter();
    void ComboBox3Enter();
    void ComboBox4Enter();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* combo(const char* name) const;
    QCheckBox* check(const char* name) const;
    void selectText(QComboBox* combo, const QString& text, bool ignoreCase);
    ToolHost* host_;
    identity::Context ctx_;
    bool readDone_ = false;
    std::optional<QString> printerNameRead_;
    QPointer<QObject> entered_;  // the combo entered last, until the focus moves elsewhere
};

// Texts of the identity form and the list editor that the form shows as they stand.
inline constexpr char kIdentityTextExists[] = "添加的项目已存在！";
inline constexpr char kIdentityTextConfirmDelete[] = "是否确定删除？";
inline constexpr char kIdentityTextNameEmpty[] = "打印机名称不能为空！";
inline constexpr char kIdentityTextDone[] = "设置成功！";
inline constexpr char kIdentityTextFailed[] = "设置失败！";
inline constexpr char kIdentityTextPickMaker[] = "选择打印机名称之前,请先选择厂家名称!";

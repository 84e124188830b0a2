// Debug-mode chooser of the edition settings (ToolType and OemCo), offered before Option.ini is read.
#include "core/FormTestCfg.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Builds a small modal dialog that lets a debug user override two settings and closes by itself
// when nobody touches it. ShowTestConfig creates it on the stack and runs it; the constructor
// starts a one-shot timer that rejects the dialog, and eventFilter stops that timer on a double
// click in the memo. Only btnChangeAClick fills the two result strings, so Ok, Cancel and the
// timeout all leave them empty. The caller reads them after exec returns, while the form still
// exists.
TfrmTestCfg::TfrmTestCfg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTestCfg"));
    setWindowTitle(QStringLiteral("config"));

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));

    tabsA = new QWidget;
    tabsA->setObjectName(QStringLiteral("tabsA"));
    mmoA = new QPlainTextEdit(tabsA);
    mmoA->setObjectName(QStringLiteral("mmoA"));
    // Mouse events inside a scroll area go to its viewport, not to the editor itself, so the
    // filter has to sit there to see the double click.
    mmoA->viewport()->installEventFilter(this);
    auto* layoutA = new QVBoxLayout(tabsA);
    layoutA->addWidget(mmoA);
    pgcMain->addTab(tabsA, QStringLiteral("tabsA"));

    tabsB = new QWidget;
    tabsB->setObjectName(QStringLiteral("tabsB"));
    cmbOemCo = new QComboBox(tabsB);
    cmbOemCo->setObjectName(QStringLiteral("cmbOemCo"));
    // Editable, so the listed items are only suggestions: btnChangeAClick takes whatever text
    // stands in the field.
    cmbOemCo->setEditable(true);
    cmbOemCo->addItems({QStringLiteral("Velka_Velka"), QStringLiteral("Velka_ZUMO"),
                        QStringLiteral("Velka_blamu"), QStringLiteral("Velka_PROJECT"),
                        QStringLiteral("Velka_DRAVO"), QStringLiteral("Velka_Trinek")});
    cmbToolType = new QComboBox(tabsB);
    cmbToolType->setObjectName(QStringLiteral("cmbToolType"));
    cmbToolType->setEditable(true);
    cmbToolType->addItem(QStringLiteral("Velka"));
    btnChangeA = new QPushButton(QStringLiteral("Change"), tabsB);
    btnChangeA->setObjectName(QStringLiteral("btnChangeA"));
    auto* layoutB = new QFormLayout(tabsB);
    layoutB->addRow(QStringLiteral("OemCo"), cmbOemCo);
    layoutB->addRow(QStringLiteral("ToolType"), cmbToolType);
    layoutB->addRow(btnChangeA);
    pgcMain->addTab(tabsB, QStringLiteral("tabsB"));

    tabsC = new QWidget;
    tabsC->setObjectName(QStringLiteral("tabsC"));
    cmbToolBar = new QComboBox(tabsC);
    cmbToolBar->setObjectName(QStringLiteral("cmbToolBar"));
    cmbToolBar->addItems({QStringLiteral("old"), QStringLiteral("new")});
    auto* layoutC = new QVBoxLayout(tabsC);
    layoutC->addWidget(cmbToolBar);
    layoutC->addStretch();
    pgcMain->addTab(tabsC, QStringLiteral("tabsC"));

    btnOk = new QPushButton(QStringLiteral("x_Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("x_Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain, 1);
    layout->addLayout(bottom);

    tmCloseF = new QTimer(this);
    tmCloseF->setObjectName(QStringLiteral("tmCloseF"));
    // The interval must stay long enough for a user to double-click the memo, because that is what
    // stops the countdown.
    tmCloseF->setInterval(kCloseAfterMs);
    tmCloseF->setSingleShot(true);
    connect(tmCloseF, &QTimer::timeout, this, &QDialog::reject);

    connect(btnChangeA, &QPushButton::clicked, this, &TfrmTestCfg::btnChangeAClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // On creation: no results, the memo page in front, the usual values preselected.
    ResultToolType.clear();
    ResultOemCo.clear();
    pgcMain->setCurrentWidget(tabsA);
    cmbOemCo->setCurrentText(QStringLiteral("Velka_Velka"));
    cmbToolType->setCurrentText(QStringLiteral("Velka"));
    // The countdown begins at construction, but the timeout is delivered by an event loop, here
    // the one inside exec.
    tmCloseF->start();
    resize(420, 300);
}

bool TfrmTestCfg::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the memo keeps the window open.
    if (watched == mmoA->viewport() && event->type() == QEvent::MouseButtonDblClick)
        tmCloseF->stop();
    // The event is only observed, not consumed, so the memo still handles the double click as
    // usual.
    return QDialog::eventFilter(watched, event);
}

void TfrmTestCfg::btnChangeAClick()
{
    const QString toolType = cmbToolType->currentText();
    const QString oemCo = cmbOemCo->currentText();
    // The results are set as a pair or not at all: a ToolType with an emptied OemCo leaves both
    // empty, yet the dialog still closes.
    if (!toolType.isEmpty() && !oemCo.isEmpty()) {
        ResultToolType = toolType;
        ResultOemCo = oemCo;
    }
    accept();
}

void ShowTestConfig(QString& toolType, QString& oemCo)
{
    toolType.clear();
    oemCo.clear();
    // Widgets need a QApplication. With a plain QCoreApplication, or no application object, the
    // cast gives null and both texts stay empty.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    TfrmTestCfg form;
    // The return code of exec is not needed, since empty results already mean that nothing was
    // chosen.
    form.exec();
    toolType = form.ResultToolType;
    oemCo = form.ResultOemCo;
}

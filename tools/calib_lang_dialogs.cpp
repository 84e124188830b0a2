// The advanced calibration dialog (paper and gap length) and the printer display-language dialog.
#include "tools/calib_lang_dialogs.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"
#include "tools/calib_lang_plan.h"
#include "tools/service_dialog_common.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// ApplyLanguage later finds the button by this object name, so the name must match the one used
// there.
QPushButton* addButton(QWidget* parent, QBoxLayout* row, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
    // then click one.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

}  // namespace

// ---- Advanced calibration ----

TForm3::TForm3(ToolHost* host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("Form3"));
    auto* form = new QFormLayout(this);
    // Lets digits and an empty edit through; the range is checked only by WriteCalibration when
    // the lengths are set. Both edits share this validator, which the dialog owns.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const struct {
        const char* label;
        const char* edit;
        QLineEdit** field;
    } rows[] = {{"lblC_PaperHeight", "Edit6", &paper_}, {"lblC_Gap", "Edit7", &gap_}};
    for (const auto& r : rows) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(r.label));
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(r.edit));
        e->setValidator(digits);
        e->setMaxLength(3);
        *r.field = e;
        form->addRow(label, e);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    connect(addButton(this, row, "btnSet"), &QPushButton::clicked, this, [this] { btnSetClick(); });
    // Leaving without writing anything.
    connect(addButton(this, row, "btnClose"), &QPushButton::clicked, this, &QDialog::reject);
    form->addRow(row);
    PrepareServiceDialog(this);
    // Comes last because it looks up the labels and buttons by name and uses both edits.
    ApplyLanguage();
}

void TForm3::ApplyLanguage()
{
    setWindowTitle(core::langText(QStringLiteral("btnAC")));
    findChild<QLabel*>(QStringLiteral("lblC_PaperHeight"))
        ->setText(core::langText(QStringLiteral("FormAdvC_lblC_PaperHeight")));
    findChild<QLabel*>(QStringLiteral("lblC_Gap"))->setText(core::langText(QStringLiteral("FormAdvC_lblC_Gap")));
    findChild<QPushButton*>(QStringLiteral("btnSet"))->setText(core::langText(QStringLiteral("btnSet")));
    findChild<QPushButton*>(QStringLiteral("btnClose"))->setText(core::langText(QStringLiteral("FormRTC_btnClose")));
    // The hint of both edits: the range of whole millimetres the printer takes.
    const QString hint = core::langText(QStringLiteral("Lang_Svc_CalibLengthHint"));
    for (QLineEdit* e : {paper_, gap_}) {
        e->setPlaceholderText(hint);
        e->setToolTip(hint);
    }
}

// Only a complete write closes the dialog. After another outcome it stays open with the entered
// lengths, so the user can correct or retry them.
void TForm3::btnSetClick()
{
    calib::WriteResult r;
    {
        // The block ends the scope before a message box or accept() runs.
        ServicePortScope busy(host_);
        r = calib::WriteCalibration(paper_->text(), gap_->text());
    }
    switch (r.status) {
    case calib::WriteStatus::Done:
        accept();
        break;
    case calib::WriteStatus::InvalidInput: {
        // The failed word tells which edit is meant. The paper length is checked first, so with
        // both wrong the message and the focus go to paper, and the gap is reported at a later
        // attempt.
        const bool paper = r.failed == QLatin1String("calibration_paper_len");
        const QString label = core::langText(paper ? QStringLiteral("FormAdvC_lblC_PaperHeight")
                                                   : QStringLiteral("FormAdvC_lblC_Gap"));
        ShowServiceMessage(label + QStringLiteral(": ") + core::langText(QStringLiteral("Lang_Svc_CalibLengthRange")));
        (paper ? paper_ : gap_)->setFocus();
        break;
    }
    case calib::WriteStatus::OpenFailed:
        break;  // the opening showed its box
    case calib::WriteStatus::WriteFailed:
        ShowServiceError(WriteFailedText(r.failed));
        break;
    }
}

// ---- Display language ----

TfrmDisplayLang::TfrmDisplayLang(ToolHost* host, TDevPrt* dev, QWidget* parent)
    : QDialog(parent), host_(host), dev_(dev)
{
    setObjectName(QStringLiteral("frmDisplayLang"));
    auto* form = new QFormLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblDisplayLang"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("cmbDisplayLang"));
    form->addRow(label, combo_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    connect(addButton(this, row, "btnSet"), &QPushButton::clicked, this, [this] { btnSetClick(); });
    form->addRow(row);
    PrepareServiceDialog(this);
    // Must run before ReadCurrent: it fills list_ and the combo, in which the value read is looked
    // up.
    ApplyLanguage();
    ReadCurrent();
}

void TfrmDisplayLang::ApplyLanguage()
{
    const QString caption = core::langText(QStringLiteral("Lang_Velka_00010007_11"));
    setWindowTitle(caption);
    findChild<QLabel*>(QStringLiteral("lblDisplayLang"))->setText(caption);
    findChild<QPushButton*>(QStringLiteral("btnSet"))->setText(core::langText(QStringLiteral("btnSet")));
    if (ZumoVar != nullptr) {
        ZumoVar->FillDisplayLangList(ZumoVar->DisplayLangList);
        list_ = ZumoVar->DisplayLangList;
    } else {
        // Without the printer-state object (tools run on their own) the language names come from the
        // base file's "Global" section, as the list reads them by default.
        OptionListInputs in;
        in.generation = ProtocolGeneration.load();
        list_ = option_lists::DisplayLangList(in);
    }
    // The selection is carried over by its text. When no entry has the old text, findText gives -1
    // and nothing is selected, instead of the first entry, which addItems selects in an empty
    // combo.
    const QString shown = combo_->currentText();
    combo_->clear();
    combo_->addItems(list_.captions());
    combo_->setCurrentIndex(combo_->findText(shown));
}

// Asks the printer only when the generation is 1. A failed read or a value without a caption
// leaves the selection as it was.
void TfrmDisplayLang::ReadCurrent()
{
    if (ProtocolGeneration.load() != 1)
        return;
    std::optional<QString> value;
    {
        ServicePortScope busy(host_);
        value = displang::ReadDisplayLanguage();
    }
    if (!value)
        return;
    // The value goes from number text to caption to combo index: a byte 2 arrives as "2", and the
    // caption found for it is selected.
    if (const std::optional<QString> caption = TZumoVarLists::GetValueByName(*value, list_))
        combo_->setCurrentIndex(combo_->findText(*caption));
}

bool TfrmDisplayLang::CheckSelection()
{
    // Without a selection currentText is empty, so the second test refuses that case even if the
    // list held an empty caption.
    if (list_.indexOfCaption(combo_->currentText()) >= 0 && !combo_->currentText().isEmpty())
        return true;
    ShowServiceMessage(FormatLanguageText(core::langText(QStringLiteral("Lang_Word_PleaseSelect2")),
                                          {core::langText(QStringLiteral("Lang_Velka_00010007_11"))}));
    return false;
}

void TfrmDisplayLang::btnSetClick()
{
    // The choice is checked before anything goes to the printer (also the factory zone's unlock).
    if (!CheckSelection())
        return;
    const std::optional<QString> value = TZumoVarLists::GetValueToWrite(combo_->currentText(), list_);
    if (!value)
        return;
    // The device object is chosen in order: the one given to the constructor, the printer-state
    // object's, then spare. As dev may point at spare, spare has to outlive the write, hence its
    // declaration outside the inner block.
    TDevPrt* dev = dev_;
    if (dev == nullptr && ZumoVar != nullptr)
        dev = ZumoVar->DevPrt.get();
    TDevPrt spare;  // only when there is no printer-state object (the device object needs none)
    if (dev == nullptr) {
        spare.PortName = PortSetting;
        spare.PrinterCreated = EscPrinterHandle.load() != nullptr ? 1 : 0;
        dev = &spare;
    }
    // Loaded once, so the write and the choice of error box below follow the same generation even
    // if the global changes meanwhile.
    const int generation = ProtocolGeneration.load();
    calib::WriteResult r;
    {
        ServicePortScope busy(host_);
        r = displang::WriteDisplayLanguage(generation, *value, *dev);
    }
    // Unlike the calibration dialog, this one stays open after a successful write.
    switch (r.status) {
    case calib::WriteStatus::Done:
        ShowServiceMessage(core::langText(QStringLiteral("msgSSC")));
        break;
    case calib::WriteStatus::OpenFailed:
    case calib::WriteStatus::InvalidInput:
        break;
    case calib::WriteStatus::WriteFailed:
        // For generation 1 several steps can fail, so the text is built from the failing word,
        // such as save_param_zone.
        if (generation == 1)
            ShowServiceError(WriteFailedText(r.failed));
        else
            RunMessageForm(core::langText(QStringLiteral("Lang_Velka_00010009_11")), 1, 0, 0);
        break;
    }
}

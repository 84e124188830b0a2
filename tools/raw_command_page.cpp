// The raw command page: binds its controls to the raw command logic and the global port.
#include "tools/raw_command_page.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlZumoVarLists.h"
#include "tools/tool_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringConverter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// How long the send tip stays, milliseconds.
constexpr int kHintTipMs = 3000;

// Builds the raw command page and runs its sends, reads and file loads. Five tabs each hold an
// editor and a pair of mode buttons, found again later by object names such as "RE2" and "rb22",
// so those names must stay in step with the lookups. pageText and setPageText carry the text
// between editor and conversions, and hexShown_ records for each tab which form its text is in. A
// one-shot send opens the port, writes, may read a reply and closes; a cyclic send keeps the port
// open and the host marked busy until StopCyclic undoes both.
template <typename T> T* make(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

}  // namespace

// Creates the controls in code, then wires the signals, and fills in the texts last, because
// FillLoadMethods and setSendCaption use widgets made earlier.
TRawCommandPage::TRawCommandPage(ToolHost* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("fraRawCommand"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    tabs_ = make<QTabWidget>(this, QStringLiteral("tabCommandPages"));
    // Names count from 1 while tab indexes count from 0. The five tabs are also assumed by the
    // loop in btnClearAllTabClick and by the indexing of hexShown_.
    for (int k = 1; k <= 5; ++k) {
        auto* page = make<QWidget>(tabs_, QStringLiteral("P%1").arg(k));
        auto* pv = new QVBoxLayout(page);
        auto* edit = make<QTextEdit>(page, QStringLiteral("RE%1").arg(k));
        edit->setAcceptRichText(false);
        pv->addWidget(edit, 1);
        auto* ph = new QHBoxLayout;
        // The label numbers skip 19: tab 1 has Label18, tab 2 has Label20 and tab 5 has Label23.
        ph->addWidget(make<QLabel>(page, k == 1 ? QStringLiteral("Label18") : QStringLiteral("Label%1").arg(18 + k)));
        // The last digit is the mode, 1 for text and 2 for hexadecimal, so tab 3 has rb31 and
        // rb32. Both have the tab's own widget as parent, which makes them exclusive within that
        // tab only.
        auto* text = make<QRadioButton>(page, QStringLiteral("rb%1%2").arg(k).arg(1));
        auto* hex = make<QRadioButton>(page, QStringLiteral("rb%1%2").arg(k).arg(2));
        text->setChecked(true);
        ph->addWidget(text);
        ph->addWidget(hex);
        ph->addStretch(1);
        pv->addLayout(ph);
        // The clicked signal comes from the user and not from setChecked, so CommandChange can put
        // the buttons back after a refusal without being called again.
        connect(text, &QRadioButton::clicked, this, [this] { CommandChange(); });
        connect(hex, &QRadioButton::clicked, this, [this] { CommandChange(); });
        tabs_->addTab(page, QString::number(k));
    }
    v->addWidget(tabs_, 2);

    auto* g = new QGridLayout;
    btnSend_ = make<QPushButton>(this, QStringLiteral("btnSend"));
    btnReadData_ = make<QPushButton>(this, QStringLiteral("btnReadData"));
    QPushButton* btnReadData = btnReadData_;
    auto* btnLoadFile = make<QPushButton>(this, QStringLiteral("btnLoadFile"));
    txtLoadFileName_ = make<QLineEdit>(this, QStringLiteral("txtLoadFileName"));
    txtLoadFileName_->setReadOnly(true);
    auto* btnClearCur = make<QPushButton>(this, QStringLiteral("btnClearCurTab"));
    auto* btnClearAll = make<QPushButton>(this, QStringLiteral("btnClearAllTab"));
    // In a dialog, an auto-default button could be pressed by the Enter key while the user is in
    // an edit field.
    for (QPushButton* b : {btnSend_, btnReadData, btnLoadFile, btnClearCur, btnClearAll})
        b->setAutoDefault(false);
    chkRecycle_ = make<QCheckBox>(this, QStringLiteral("chkRecycle"));
    txtSleepTime_ = make<QLineEdit>(this, QStringLiteral("txtSleepTime"));
    txtSleepTime_->setText(QStringLiteral("1000"));
    txtSleepTime_->setEnabled(false);
    // Only digits can be typed (backspace and delete work as always).
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The validator limits the characters, not the value; the range is applied by
    // ClampedIntervalMs.
    txtSleepTime_->setValidator(new QRegularExpressionValidator(digits, txtSleepTime_));
    lblRecycleTimes_ = make<QLabel>(this, QStringLiteral("lblRecycleTimes"));
    chkSendAndRead_ = make<QCheckBox>(this, QStringLiteral("chkSendAndRead"));
    txtReadLen_ = make<QLineEdit>(this, QStringLiteral("txtReadLen"));
    txtReadLen_->setText(QStringLiteral("256"));
    chkReconnect_ = make<QCheckBox>(this, QStringLiteral("chkReconnectAfterDct"));
    cmbFileLoadMethod_ = make<QComboBox>(this, QStringLiteral("cmbFileLoadMethod"));
    txtReadData_ = make<QTextEdit>(this, QStringLiteral("txtReadData"));
    txtReadData_->setReadOnly(true);
    lblSendTip_ = make<QLabel>(this, QStringLiteral("lblSendTip"));
    lblSendTip_->hide();

    g->addWidget(btnSend_, 0, 0);
    g->addWidget(btnReadData, 0, 1);
    g->addWidget(btnClearCur, 0, 2);
    g->addWidget(btnClearAll, 0, 3);
    g->addWidget(btnLoadFile, 1, 0);
    g->addWidget(txtLoadFileName_, 1, 1, 1, 2);
    g->addWidget(make<QLabel>(this, QStringLiteral("lblFileLoadMethod")), 2, 0);
    g->addWidget(cmbFileLoadMethod_, 2, 1);
    g->addWidget(chkRecycle_, 3, 0);
    g->addWidget(make<QLabel>(this, QStringLiteral("lblRecycleTerTime")), 3, 1);
    g->addWidget(txtSleepTime_, 3, 2);
    // The count of cyclic sends has a row and a caption of its own: beside the interval it would read as
    // the interval's unit.
    g->addWidget(make<QLabel>(this, QStringLiteral("lblSendCount")), 4, 1);
    g->addWidget(lblRecycleTimes_, 4, 2);
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(chkSendAndRead_);
    readRow->addWidget(make<QLabel>(this, QStringLiteral("lblSendAndRead")));
    readRow->addStretch(1);
    g->addLayout(readRow, 5, 0);
    g->addWidget(make<QLabel>(this, QStringLiteral("lblReadDataLen")), 5, 1);
    g->addWidget(txtReadLen_, 5, 2);
    auto* reconnectRow = new QHBoxLayout;
    reconnectRow->addWidget(chkReconnect_);
    reconnectRow->addWidget(make<QLabel>(this, QStringLiteral("lblReconnectAfterDct")));
    reconnectRow->addStretch(1);
    g->addLayout(reconnectRow, 6, 0, 1, 2);
    g->addWidget(lblSendTip_, 6, 2, 1, 2);
    v->addLayout(g);
    v->addWidget(make<QLabel>(this, QStringLiteral("lblReadData")));
    v->addWidget(txtReadData_, 1);

    timSend_ = new QTimer(this);
    timSend_->setObjectName(QStringLiteral("timSend"));
    timHintTip_ = new QTimer(this);
    timHintTip_->setObjectName(QStringLiteral("timHintTip"));
    timHintTip_->setInterval(kHintTipMs);
    // Being single-shot, the timer hides the tip once; a further send within that time restarts it
    // and so extends the tip.
    timHintTip_->setSingleShot(true);

    connect(btnSend_, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnReadData, &QPushButton::clicked, this, [this] { btnReadDataClick(); });
    connect(btnLoadFile, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this);
        if (!path.isEmpty())
            LoadFile(path);
    });
    connect(btnClearCur, &QPushButton::clicked, this, [this] { btnClearCurTabClick(); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { btnClearAllTabClick(); });
    connect(chkRecycle_, &QCheckBox::clicked, this, [this] { chkRecycleClick(); });
    connect(txtSleepTime_, &QLineEdit::editingFinished, this, [this] { txtSleepTimeExit(); });
    connect(timSend_, &QTimer::timeout, this, [this] { timSendTimer(); });
    connect(timHintTip_, &QTimer::timeout, lblSendTip_, &QWidget::hide);

    FillLoadMethods();
    setSendCaption();
}

// Ends a running cyclic send so that the port is closed and the host is no longer marked busy. The
// controls StopCyclic touches still exist here, since QWidget deletes its children only after this
// body.
TRawCommandPage::~TRawCommandPage()
{
    StopCyclic();
}

void TRawCommandPage::FillLoadMethods()
{
    // Remembered before clear, which drops the selection. The choice is kept by position, and the
    // first call, with nothing selected, ends up at entry 0.
    const int index = cmbFileLoadMethod_->currentIndex();
    cmbFileLoadMethod_->clear();
    for (const OptionItem& item : option_lists::LoadMethodList())
        cmbFileLoadMethod_->addItem(item.caption, item.value);
    cmbFileLoadMethod_->setCurrentIndex(index >= 0 && index < cmbFileLoadMethod_->count() ? index : 0);
    if (auto* label = findChild<QLabel*>(QStringLiteral("lblFileLoadMethod")))
        label->setText(core::langText(QStringLiteral("Lang_All_00210275_11")));
    if (auto* label = findChild<QLabel*>(QStringLiteral("lblSendCount")))
        label->setText(core::langText(QStringLiteral("FormCommandTest_lblSendCount")));
    showSendCount();
}

void TRawCommandPage::showSendCount()
{
    lblRecycleTimes_->setText(QString::number(sendCount_) +
                              core::langText(QStringLiteral("FormCommandTest_lblRecycleTimes")));
}

// The caption follows cyclic_, so it has to be called after each change of that flag.
void TRawCommandPage::setSendCaption()
{
    btnSend_->setText(core::langText(cyclic_ ? QStringLiteral("FormCommandTest_btnSend2")
                                             : QStringLiteral("FormCommandTest_btnSend1")));
}

QString TRawCommandPage::pageText() const
{
    // A line break of the page goes to the printer as CR LF.
    const QTextEdit* edit = currentEdit();
    // A text of "A", line break, "B" therefore counts as four characters, the break being two. An
    // editor that is not found gives an empty text, which callers treat as nothing to do.
    return edit != nullptr ? edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : QString();
}

// The reverse of pageText: CR LF becomes the single line feed the editor works with.
void TRawCommandPage::setPageText(const QString& text)
{
    if (QTextEdit* edit = currentEdit())
        edit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// The tab index from 0 becomes a name from 1. With no current tab the index is -1, "RE0" is looked
// up and the result is null, which callers check.
QTextEdit* TRawCommandPage::currentEdit() const
{
    return findChild<QTextEdit*>(QStringLiteral("RE%1").arg(tabs_->currentIndex() + 1));
}

QRadioButton* TRawCommandPage::hexButton(int page) const
{
    return findChild<QRadioButton*>(QStringLiteral("rb%1%2").arg(page).arg(2));
}

bool TRawCommandPage::currentHexMode() const
{
    const QRadioButton* hex = hexButton(tabs_->currentIndex() + 1);
    return hex != nullptr && hex->isChecked();
}

RawTextEncoding TRawCommandPage::encoding() const
{
    // Any selection other than the UTF-8 entry, including none, means the ANSI code page.
    return cmbFileLoadMethod_->currentData().toString() == option_lists::LoadMethodUtf8Value() ? RawTextEncoding::Utf8
                                                                                                : RawTextEncoding::Ansi;
}

void TRawCommandPage::appendReply(const QByteArray& bytes)
{
    // insertPlainText writes at the cursor, which a click in the reply field may have moved; going
    // to the end first keeps the replies in the order they came. The blank after each byte
    // separates one reply from the next.
    txtReadData_->moveCursor(QTextCursor::End);
    txtReadData_->insertPlainText(BytesToHexText(bytes));
}

std::optional<int> TRawCommandPage::readLength()
{
    const std::optional<int> length = ClampedReadLength(txtReadLen_->text());
    if (!length) {
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("Lang_RawNotANumber")) +
                                              QStringLiteral(": ") + txtReadLen_->text());
        return std::nullopt;
    }
    // The clamped value is written back so the user sees the length really used: "1000" turns into
    // "256".
    txtReadLen_->setText(QString::number(*length));
    return length;
}

// Meant for a refused parse, since only then do the fault and the piece hold something to show.
void TRawCommandPage::showCommandError(const HexTextParse& parse)
{
    core::showErrorBox(MsgTitleError, QStringLiteral("Command Error!\r\n") +
                                          core::langText(QLatin1String(HexTextFaultKey(parse.fault))) +
                                          QStringLiteral(": ") + parse.piece);
}

void TRawCommandPage::CommandChange()
{
    const int page = tabs_->currentIndex() + 1;
    QTextEdit* edit = currentEdit();
    const bool hex = currentHexMode();
    // Clicking the button that is already selected also emits clicked. Without this test a page
    // showing "41 " would be converted a second time, to "34 31 20 ".
    if (edit == nullptr || hex == hexShown_[page - 1])
        return;
    const QString text = pageText();
    // An empty page has nothing to convert, so only its recorded form changes.
    if (text.isEmpty()) {
        hexShown_[page - 1] = hex;
        return;
    }
    if (hex) {
        const std::optional<QString> view = TextToHexView(text, encoding());
        // The text is left alone and the mode goes back to text, so buttons, contents and
        // hexShown_ still agree.
        if (!view) {
            core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("Lang_RawNotInCodePage")));
            hexButton(page)->setChecked(false);
            findChild<QRadioButton*>(QStringLiteral("rb%1%2").arg(page).arg(1))->setChecked(true);
            return;
        }
        setPageText(*view);
    } else {
        HexTextParse parse;
        const std::optional<QString> back = HexViewToText(text, encoding(), &parse);
        if (!back) {
            // A parse without a fault means the digits were valid but their bytes are no text in
            // the chosen encoding; otherwise the refused piece is named. Either way the page stays
            // in hexadecimal.
            if (parse.ok())
                core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("Lang_RawBytesNotText")));
            else
                showCommandError(parse);
            findChild<QRadioButton*>(QStringLiteral("rb%1%2").arg(page).arg(1))->setChecked(false);
            hexButton(page)->setChecked(true);
            return;
        }
        setPageText(*back);
    }
    // Reached only when the conversion succeeded; a refusal above returns with the old form still
    // recorded.
    hexShown_[page - 1] = hex;
}

void TRawCommandPage::btnSendClick()
{
    // The same button starts and stops the cyclic send, so during a run a click only stops it and
    // sends nothing.
    if (cyclic_) {
        StopCyclic();
        return;
    }
    const QString text = pageText();
    if (text.isEmpty()) {
        core::showInfoBox(MsgTitleMessage, core::langText(QStringLiteral("Lang_RawNothingToSend")));
        return;
    }
    if (!OpenPortIfClosed())
        return;
    const std::optional<int> length = readLength();
    if (!length)
        return;
    QByteArray buffer;
    if (currentHexMode()) {
        // The text is parsed as it stands in the editor, so hand-typed hexadecimal goes through
        // the same rules as converted text.
        const HexTextParse parse = ParseHexText(text);
        if (!parse.ok()) {
            showCommandError(parse);
            return;
        }
        buffer = parse.bytes;
    } else {
        // Refusing here keeps a character the encoding lacks from reaching the printer as a
        // different one.
        const std::optional<QByteArray> bytes = EncodeRawText(text, encoding());
        if (!bytes) {
            core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("Lang_RawNotInCodePage")));
            return;
        }
        buffer = *bytes;
    }
    if (buffer.isEmpty()) {  // only separators: no byte to send
        ClosePort();
        core::showInfoBox(MsgTitleMessage, core::langText(QStringLiteral("Lang_RawNothingToSend")));
        return;
    }
    if (chkRecycle_->isChecked()) {
        const std::optional<int> interval = ClampedIntervalMs(txtSleepTime_->text());
        if (!interval) {
            core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("Lang_RawNotANumber")) +
                                                  QStringLiteral(": ") + txtSleepTime_->text());
            return;
        }
        txtSleepTime_->setText(QString::number(*interval));
        // The run works on a copy of the bytes and of the read length, so editing the page or the
        // length field later does not change what is sent or read.
        sendBuf_ = buffer;
        cyclicReadLen_ = *length;
        cyclic_ = true;
        setSendCaption();
        txtSleepTime_->setEnabled(false);
        // A manual read would close the port under the running send, since ReadRawPending ends
        // with ClosePort.
        btnReadData_->setEnabled(false);
        if (host_ != nullptr)
            host_->setPortBusy(true);
        timSend_->setInterval(*interval);
        // The timer fires first after one full interval, so with 1000 the first write comes a
        // second after the click. The port stays open on return and is closed by StopCyclic.
        timSend_->start();
        return;
    }
    const bool written = WriteRaw(buffer);
    if (written) {
        lblSendTip_->show();
        timHintTip_->start();
    } else {
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("_Err_WriteData")));
    }
    txtSleepTime_->setEnabled(true);
    // A reply is awaited only after a successful write; this has to happen before ClosePort below.
    if (written && chkSendAndRead_->isChecked()) {
        const QByteArray reply = ReadRawReply(*length);
        // The read-failure text follows the name of what was not read: here the reply field.
        if (reply.isEmpty())
            core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("FormCommandTest_lblReadData")) +
                                                  core::langText(QStringLiteral("_Err_ReadData")));
        else
            appendReply(reply);
    }
    ClosePort();
}

void TRawCommandPage::timSendTimer()
{
    // Ignores a tick that arrives after the run was stopped.
    if (!cyclic_)
        return;
    // Both check boxes are read on each tick, so reconnecting and reading can be switched during a
    // run. The count is passed by reference and raised by the tick itself.
    const RawTickResult r = RawCyclicTick(sendBuf_, chkReconnect_->isChecked(),
                                          chkSendAndRead_->isChecked() ? cyclicReadLen_ : 0, sendCount_);
    // A failed write shows no box and does not end the run; the timer simply tries again at the
    // next interval.
    if (r.written) {
        showSendCount();
        if (!r.reply.isEmpty())
            appendReply(r.reply);
    }
}

void TRawCommandPage::StopCyclic()
{
    // Makes a call without a running send harmless, as from the destructor: the port and the busy
    // mark are left alone.
    if (!cyclic_)
        return;
    cyclic_ = false;
    timSend_->stop();
    setSendCaption();
    // The interval can be edited again only if the cyclic option is still ticked.
    txtSleepTime_->setEnabled(chkRecycle_->isChecked());
    btnReadData_->setEnabled(true);
    // The port is closed before the host is told that it is free, so whatever the host then allows
    // does not meet this run's open connection.
    ClosePort();
    if (host_ != nullptr)
        host_->setPortBusy(false);
}

void TRawCommandPage::btnReadDataClick()
{
    const std::optional<int> length = readLength();
    if (!length)
        return;
    // No value means the port did not open, and nothing is appended. An empty reply likewise adds
    // no text.
    if (const std::optional<QByteArray> bytes = ReadRawPending(*length))
        appendReply(*bytes);
}

void TRawCommandPage::LoadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        core::showInfoBox(MsgTitleMessage, f.errorString());
        return;
    }
    // Checked before readAll, so an oversized file is never brought into memory.
    if (f.size() > kMaxLoadBytes) {
        core::showInfoBox(MsgTitleMessage, core::langText(QStringLiteral("Lang_RawFileTooLarge")) +
                                               QStringLiteral(": ") + QString::number(kMaxLoadBytes));
        return;
    }
    const QByteArray bytes = f.readAll();
    QString text;
    // In hexadecimal mode the file's bytes are shown one by one, with no decoding and no change to
    // line ends.
    if (currentHexMode()) {
        text = BytesToHexText(bytes);
    } else {
        QString decoded;
        if (encoding() == RawTextEncoding::Utf8) {
            // With the ANSI method selected, a byte order mark still decides: a file starting with
            // FF FE is read as UTF-16 little endian. Only a file without a mark is decoded with
            // the code page.
            decoded = QString::fromUtf8(bytes);
        } else if (std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
            QStringDecoder decoder(*bom);
            decoded = decoder(bytes);
        } else {
            decoded = DecodeRawText(bytes, RawTextEncoding::Ansi);
        }
        // Reducing CR LF to LF first keeps the join below from doubling the CR: a file mixing both
        // kinds of line end comes out with CR LF throughout.
        decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text = decoded.split(u'\n').join(QStringLiteral("\r\n"));
    }
    txtLoadFileName_->setText(QFileInfo(path).fileName());
    txtLoadFileName_->setCursorPosition(txtLoadFileName_->text().size());
    setPageText(text);
    // The loaded text is already in the form of the selected mode; recording that keeps
    // CommandChange from converting it wrongly at the next click.
    hexShown_[tabs_->currentIndex()] = currentHexMode();
}

// The mode buttons and hexShown_ stay as they are, which is fine for an empty page because
// CommandChange then has nothing to convert.
void TRawCommandPage::btnClearCurTabClick()
{
    if (QTextEdit* edit = currentEdit())
        edit->clear();
    txtReadData_->clear();
}

// Empties the editors of all five tabs and the one reply field they share; each tab keeps its
// mode.
void TRawCommandPage::btnClearAllTabClick()
{
    for (int k = 1; k <= 5; ++k) {
        if (auto* edit = findChild<QTextEdit*>(QStringLiteral("RE%1").arg(k)))
            edit->clear();
    }
    txtReadData_->clear();
}

void TRawCommandPage::chkRecycleClick()
{
    txtSleepTime_->setEnabled(chkRecycle_->isChecked());
}

// Shows the values a send would use: an interval of "50" or an empty field becomes "100", a read
// length of "0" becomes "1". A read length that is not a number stays as typed, without a box;
// readLength reports it when a send or read needs it.
void TRawCommandPage::txtSleepTimeExit()
{
    if (const std::optional<int> interval = ClampedIntervalMs(txtSleepTime_->text()))
        txtSleepTime_->setText(QString::number(*interval));
    if (const std::optional<int> length = ClampedReadLength(txtReadLen_->text()))
        txtReadLen_->setText(QString::number(*length));
}

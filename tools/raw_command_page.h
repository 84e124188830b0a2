// The raw command page: five input pages sent as text or hexadecimal bytes, once or cyclically, with the reply shown as hexadecimal text.
#pragma once

#include "tools/raw_command.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class ToolHost;

// Controls carry the names of the window design (tabCommandPages, RE1..RE5, rb11/rb12 .. rb51/rb52,
// btnSend, btnReadData, btnLoadFile, txtLoadFileName, btnClearCurTab, btnClearAllTab, chkRecycle,
// txtSleepTime, lblRecycleTimes, chkSendAndRead, txtReadLen, chkReconnectAfterDct, cmbFileLoadMethod,
// txtReadData, lblSendTip, timers timSend and timHintTip); the window's language application sets their
// captions by those names. Everything runs on the UI thread.
class TRawCommandPage : public QWidget
{
    Q_OBJECT

public:
    // `host` (may be null) is told while cyclic sending holds the port.
    explicit TRawCommandPage(ToolHost* host, QWidget* parent = nullptr);
    ~TRawCommandPage() override;

    // Handlers (public for the window and the tests).
    void btnSendClick();
    void timSendTimer();
    void btnReadDataClick();
    // The file chosen in btnLoadFile's dialog replaces the current page's text.
    void LoadFile(const QString& path);
    void btnClearCurTabClick();
    void btnClearAllTabClick();
    void chkRecycleClick();
    // Leaving the interval edit: the interval and the read length take their bounds.
    void txtSleepTimeExit();
    // A data-type radio button of the current page was clicked: the page text is converted.
    void CommandChange();

    bool CyclicSending() const { return cyclic_; }
    qint64 CmdSendCount() const { return sendCount_; }
    // Stops cyclic sending and gives the port back (the window calls it when it closes).
    void StopCyclic();
    // Refills the load-method list and the captions the page composes itself, the send count with its
    // unit among them (language switch).
    void FillLoadMethods();

    // Largest file the page loads, bytes (its hexadecimal view is three times as long).
    static constexpr qint64 kMaxLoadBytes = 1024 * 1024;

private:
    // The count of written cyclic sends followed by its unit, in the counter label.
    void showSendCount();
    QTextEdit* currentEdit() const;
    QString pageText() const;
    void setPageText(const QString& text);
    QRadioButton* hexButton(int page) const;
    bool currentHexMode() const;
    RawTextEncoding encoding() const;
    void appendReply(const QByteArray& bytes);
    std::optional<int> readLength();
    void showCommandError(const HexTextParse& parse);
    void setSendCaption();

    ToolHost* host_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPushButton* btnSend_ = nullptr;
    QPushButton* btnReadData_ = nullptr;
    QCheckBox* chkRecycle_ = nullptr;
    QCheckBox* chkSendAndRead_ = nullptr;
    QCheckBox* chkReconnect_ = nullptr;
    QLineEdit* txtSleepTime_ = nullptr;
    QLineEdit* txtReadLen_ = nullptr;
    QLineEdit* txtLoadFileName_ = nullptr;
    QLabel* lblRecycleTimes_ = nullptr;
    QLabel* lblSendTip_ = nullptr;
    QComboBox* cmbFileLoadMethod_ = nullptr;
    QTextEdit* txtReadData_ = nullptr;
    QTimer* timSend_ = nullptr;
    QTimer* timHintTip_ = nullptr;
    bool cyclic_ = false;
    QByteArray sendBuf_;  // the bytes of the running cyclic send, built when it started
    int cyclicReadLen_ = 0;
    qint64 sendCount_ = 0;  // written cyclic sends since the program started
    bool hexShown_[5] = {false, false, false, false, false};  // the data type each page's text is in
};

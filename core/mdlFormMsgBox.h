// Resizable message window: a long text in a read-only memo with OK, or OK and Cancel.
#pragma once

#include <QDialog>
#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class TfrmFormMsgBox : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFormMsgBox(QWidget* parent = nullptr);

    // Designed client size, pixels.
    static constexpr int kDesignWidth = 390;
    static constexpr int kDesignHeight = 150;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 25;
    static constexpr int kButtonGap = 64;   // between OK and Cancel in mode 3
    static constexpr int kPanelHeight = 41; // bottom panel
    static constexpr std::int32_t kModeOkCancel = 3;

    std::int32_t MinHeight = 113; // smallest height, pixels
    std::int32_t MinWidth = 396;  // smallest width, pixels
    std::uint8_t OkPressed = 0;   // 1 after OK
    std::int32_t ButtonMode = 0;  // 3: OK and Cancel; otherwise OK only

    void ApplyLanguage();
    void SetMessageText(const QString& text);
    void ApplyButtonMode();
    // Sets the window to width x height and makes that its smallest size too.
    void SetSizeAndMinimum(int height, int width);

    // Left edges of OK and Cancel for a client width (integer division truncating toward zero).
    struct ButtonLefts {
        int ok;
        int cancel;
    };
    static ButtonLefts LayoutButtons(int clientWidth, std::int32_t buttonMode, int okWidth = kButtonWidth,
                                     int cancelWidth = kButtonWidth);

    QPlainTextEdit* mmoInfo = nullptr;
    QWidget* pnlB = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();
    void placeButtons();
};

// Shows the message window modally on the UI thread (from a worker thread the call is handed over and
// waits) and returns TfrmFormMsgBox.OkPressed. mode: 1 designed size, OK only; 0 the given size, OK only;
// 3 the given size, OK and Cancel. height and width are ignored in mode 1.
// When a RecordingDialogService is installed (tests), the text is recorded there instead: an information
// box for modes 0 and 1, a question for mode 3 (its answer then decides the result).
std::int32_t RunMessageForm(const QString& text, std::int32_t mode, int height, int width);

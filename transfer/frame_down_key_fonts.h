// Key and font download frames and their windows: paper-roll and ribbon RFID keys and fonts by block transfer, the font list, deletes, capacity and the font test label.
#pragma once

#include "transfer/file_download.h"
#include "transfer/frame_download_plan.h"
#include "transfer/frame_download_runner.h"
#include "transfer/stored_fonts.h"

#include <QDialog>
#include <QList>
#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

// The key frame: downloads a paper-roll key (kind 2), a ribbon key (kind 3) or a font (any other kind) to
// a printer of generation 2, lists and deletes fonts and shows the printer's memory. Runs on the UI
// thread; its own timer pumps the blocks. Reaches nothing outside the port and its own controls.
class TfraDownPaperRollKey : public QWidget
{
    Q_OBJECT
public:
    explicit TfraDownPaperRollKey(QWidget* parent = nullptr);
    // A running transfer is cancelled and the port closed.
    ~TfraDownPaperRollKey() override;

    void SetKind(int kind);
    void SetKindCaption(int kind);
    int Kind() const { return kind_; }
    // cmbFontID: both storage captions, or only the second with feature "FTNNo_DownloadFonts_0_RE1";
    // the second is selected.
    void FillStorageList();

    void Button2Click();
    void btnDLFontClick();
    void btnGetAllFontClick();
    void btnDeleteCurFontClick();
    void btnDeleteAllFontClick();
    void btnUdClick();
    // Capacity on the (re)opened port: shows it and sets FreeCapacity; false when it could not be read.
    bool QueryCapacity();
    // The font list on the open port.
    void ListFonts();

    // True while a transfer runs (the download button shows the stop caption).
    bool TransferRunning() const;
    // Stops a running transfer: nothing more is sent, the port is closed quietly, the captions go back.
    void CancelTransfer();
    // The frame's compact height (file choice and download button only), pixels.
    static constexpr int CompactHeight = 106;

    // The file dialog; tests replace it. Gets the filter, returns the chosen path or nothing.
    FrameFileChooser ChooseFile;

    // Controls (objectName = member name).
    QWidget* pnlFont = nullptr;
    QLabel* lblSelectFont = nullptr;
    QLineEdit* txtFilePath_F = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnDLFont = nullptr;
    QLabel* lblProgressInfo_F = nullptr;
    QProgressBar* proDLFont = nullptr;
    QLabel* lblSpace_Font = nullptr;
    QLabel* lblSpace_File = nullptr;
    QLabel* lblSpace = nullptr;
    QTreeWidget* lvFonts = nullptr;
    QPushButton* btnDeleteCurFont = nullptr;
    QPushButton* btnDeleteAllFont = nullptr;
    QPushButton* btnGetAllFont = nullptr;
    QComboBox* cmbFontID = nullptr;
    QLabel* lblFontID = nullptr;
    QLabel* lblCarPosi = nullptr;
    QPushButton* btnUd = nullptr;
    QTimer* timDFU = nullptr;
    QWidget* pnlLower = nullptr; // the part below the download row (shown by btnUd)

signals:
    // A transfer started (true) or ended (false).
    void transferRunningChanged(bool running);

protected:
    // Builds the frame; `fontFrame` for the font window's frame (its own error tags, capacity on choice).
    TfraDownPaperRollKey(QWidget* parent, bool fontFrame);
    void InitLanguage();
    void DeleteFonts(bool all);
    bool fontFrame_ = false;
    QList<StoredFontEntry> fonts_;
    virtual void fontListChanged() {}

private:
    void build();
    bool firstStorageSelected() const;
    // After the last block, on the open port: the font list and the memory are read again.
    void downloadFinished();
    int kind_ = 2;
    bool compact_ = true;
    std::unique_ptr<FrameDownloadRunner> download_;
};

// The font window's frame: the key frame's font part plus the test label.
class TfraDownFonts : public TfraDownPaperRollKey
{
    Q_OBJECT
public:
    explicit TfraDownFonts(QWidget* parent = nullptr);
    void lvFontsClick();
    void btnTestFontClick();

    QPlainTextEdit* rtTestText = nullptr;
    QLabel* lblTestTextF = nullptr;
    QPushButton* btnTestFont = nullptr;

protected:
    void fontListChanged() override;
};

// The window of the key frame; the kind chooses the caption and what is downloaded.
class TfrmDownPaperRollKey : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDownPaperRollKey(QWidget* parent = nullptr);
    void SetDownloadKind(int kind);
    TfraDownPaperRollKey* Frame() const { return frame_; }

protected:
    // Closing the window stops a running transfer and closes the port.
    void done(int result) override;

private:
    TfraDownPaperRollKey* frame_ = nullptr;
};

// The window of the font frame.
class TfrmDownFonts : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDownFonts(QWidget* parent = nullptr);
    TfraDownFonts* Frame() const { return frame_; }

protected:
    void done(int result) override;

private:
    TfraDownFonts* frame_ = nullptr;
};

// Alternative main window of the editions that ask for it: a model list and the automatic-template frame.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QComboBox;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TfraDownAutoTempFile;

// What the window caption is made of.
struct SetTool2CaptionInputs {
    QString prtSetTool;      // Lang_Word_PrtSetTool
    QString version;         // the edition's version (UseVersion 1) or the language file's "_Version"
    QString captionPartComp; // Lang_CaptionPartComp
    int captionStyle = 0;    // the edition's CaptionStyle
    QString firmName;        // the edition's FirmName
    QString oemCo;           // TGlobalVar.OemCo
    bool debugMode = false;
    QString toolType;        // TGlobalVar.ToolType (debug mode)
};
// Style 2: tool + version + company part; style 1: tool + version and "  (" + firm + ")" unless the
// edition is Velka_Trinek or Velka_KB_W400; otherwise tool + version; two blanks between the parts. In
// debug mode " (" + ToolType + " " + OemCo + ")" follows.
QString SetTool2Caption(const SetTool2CaptionInputs& in);

class TfrmSetTool2 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmSetTool2(QWidget* parent = nullptr);
    // Frees only the download frame (a running transfer is cancelled and the port closed).
    ~TfrmSetTool2() override;

    void Initialize();
    void CreateDownloadFrame();
    void FreeDownloadFrame();
    // The shared start-up settings, only when no main window has run them.
    void StartUpSettings();
    void ApplyLanguage();
    void FillModelList();
    // Applies the selected model: base name, feature checks, the frame; the printer is not contacted.
    void cmbPrtsChange();
    void btnMainClick();

    TfraDownAutoTempFile* DownAutoTempFrame = nullptr;
    int MinHeight = 0;
    int MinWidth = 648;
    // True once this window ran the start-up settings itself.
    bool RanStartUpSettings = false;

    QScrollArea* scrollbT = nullptr;
    QComboBox* cmbPrts = nullptr;
    QWidget* scrollbC = nullptr;
    QWidget* scrollbCl = nullptr;
    QTreeWidget* treevA = nullptr;
    QWidget* scrollbCc = nullptr;
    QTabWidget* pagecA = nullptr;
    QWidget* tabsA = nullptr;
    QWidget* pnlDownAutoTempFile = nullptr;
    QWidget* tabsB = nullptr;
    QPushButton* btnMain = nullptr;
    QMenu* PMenuMain = nullptr;

signals:
    // The window was closed (a running transfer has been stopped by then).
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The alternative main window of the run, when it was created as the main window.
extern QPointer<TfrmSetTool2> frmSetTool2;

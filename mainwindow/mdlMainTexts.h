// Texts the language application loads once per language for the pages and transfers to show later.
#pragma once

#include <QString>

#include <cstdint>

// One field per language key (see LoadMainTexts for the keys). Loaded on the UI thread by the language
// application; read by the pages, transfers and dialogs afterwards.
struct TMainTexts {
    QString MsgDFUText;            // "msgDFU", also the caption of btnDownload
    QString MsgDLText;             // "msgDL", also btnDLFont, btnDLFile and Button4
    QString MsgCCText;             // "msgCC": the stop caption of a running transfer's button
    QString MsgPNRText;            // "msgPNR"
    QString MsgUSText;             // "msgUS"
    QString MsgUFText;             // "msgUF"
    QString MsgRPText;             // "msgRP"
    QString MsgSRPText;            // "msgSRP"
    QString MsgARPText;            // "msgARP"
    QString MsgSFText;             // "msgSF"
    QString MsgSIText;             // "msgSI"
    QString MsgSMText;             // "msgSM"
    QString MsgDSText;             // "msgDS"
    QString MNoSPText;             // "mNoSP"
    QString MsgSSCText;            // "msgSSC"
    QString ErrMRSText;            // "_E_MRS"
    QString MDSText;               // "mDS"
    QString MNIDText;              // "mNID"
    QString DownloadBtnText;       // "FormDownloadFont_btnDownload"
    QString DownloadCancelBtnText; // "FormDownloadFont_btnDownloadCancel"
    QString DownloadErrIOText;     // "FormDownloadFont_ErrIO"
    QString ErrFileNotExistText;   // "_Err_FileNotExist"
    QString DownProgressFmt;       // "ProgressInfo"
    QString SpaceInfoFmt;          // "SpaceInfo"
    QString DownloadSuccessText;   // "_DownloadSuccess"
};

extern TMainTexts MainTexts;

// Loads every field above, and the language font (LangFontName, LangFontSize, LangFontCharset of the
// process-wide variables), from the current language.
void LoadMainTexts();

// State the main window keeps for its files and fonts pages: the running download and the last listings.
#pragma once

#include "mainwindow/frm_SetTool.h"
#include "transfer/file_download.h"
#include "transfer/stored_fonts.h"

#include <QList>
#include <QPointer>

#include <memory>

struct TfrmSetTool::DownloadPages {
    std::unique_ptr<FileDownloadSession> session; // the running download, null when none runs
    QTimer* timer = nullptr;                       // timDFU: one block or packet per tick
    QPointer<QAbstractButton> runningButton;       // the button that shows the stop caption
    bool fonts = false;                            // the running download is the fonts page's
    bool startingDownload = false;                 // inside the session's start: its space query may ask
    bool longAction = false;                       // BeginLongAction called for the running download
    // The last listings: print and delete use the names at the same index as the list's row.
    QList<StoredFileEntry> pictures;
    QList<StoredFileEntry> templates;
    QList<StoredFileEntry> autoTemplates;
    QList<StoredFontEntry> fonts_;
    QString printerPpl;                            // the command language word of the last space query
    AutoformMode autoform = AutoformMode::Unknown; // the mode last read or set

    QList<StoredFileEntry>& entries(StoredKind kind);
};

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
    QString fileName;                              // the chosen file's name, which its messages name
    bool startingDownload = false;                 // inside the session's start: its space query may ask
    bool longAction = false;                       // BeginLongAction called for the running download
    // The last listings: print and delete use the names at the same index as the list's row, so a list
    // box and its names are always filled and cleared together.
    QList<StoredFileEntry> pictures;
    QList<StoredFileEntry> TemplateNames;     // the names as the printer reported them
    QList<StoredFileEntry> AutoTemplateNames; // by piece, or the whole reply as one entry
    QList<StoredFontEntry> fonts_;
    QString CurPrinterPpl;                         // the command language word of the last space query
    AutoformMode autoform = AutoformMode::Unknown; // the mode last read or set

    QList<StoredFileEntry>& entries(StoredKind kind);
};

// Texts the language application loads once per language for the pages and transfers to show later.
#include "mainwindow/mdlMainTexts.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"

// Fills one process-wide record of interface texts, plus three font strings kept elsewhere, from
// the language file. A table pairs a key with the address of its target string, and one loop runs
// the same lookup for the whole table.
TMainTexts MainTexts;

namespace
{

QString text(const char* key)
{
    // File name and language id are read from globals at each call, so both must already stand for
    // the new language when LoadMainTexts runs.
    return ReadLanguageText(LangIniFileName, CurLanguageId, QLatin1String(key));
}

} // namespace

void LoadMainTexts()
{
    struct KeyedText {
        const char* key;
        QString* target;
    };
    TMainTexts& t = MainTexts;
    // A new text needs a field in TMainTexts and a row here; a field without a row stays empty.
    const KeyedText texts[] = {
        {.key = "msgDFU", .target = &t.MsgDFUText},
        {.key = "msgDL", .target = &t.MsgDLText},
        {.key = "msgCC", .target = &t.MsgCCText},
        {.key = "msgPNR", .target = &t.MsgPNRText},
        {.key = "msgUS", .target = &t.MsgUSText},
        {.key = "msgUF", .target = &t.MsgUFText},
        {.key = "msgRP", .target = &t.MsgRPText},
        {.key = "msgSRP", .target = &t.MsgSRPText},
        {.key = "msgARP", .target = &t.MsgARPText},
        {.key = "msgSF", .target = &t.MsgSFText},
        {.key = "msgSI", .target = &t.MsgSIText},
        {.key = "msgSM", .target = &t.MsgSMText},
        {.key = "msgDS", .target = &t.MsgDSText},
        {.key = "mNoSP", .target = &t.MNoSPText},
        {.key = "msgSSC", .target = &t.MsgSSCText},
        {.key = "_E_MRS", .target = &t.ErrMRSText},
        {.key = "mDS", .target = &t.MDSText},
        {.key = "mNID", .target = &t.MNIDText},
        {.key = "_FontName", .target = &LangFontName},
        {.key = "_FontSize", .target = &LangFontSize},
        {.key = "_FontCharset", .target = &LangFontCharset},
        {.key = "FormDownloadFont_btnDownload", .target = &t.DownloadBtnText},
        {.key = "FormDownloadFont_btnDownloadCancel", .target = &t.DownloadCancelBtnText},
        {.key = "FormDownloadFont_ErrIO", .target = &t.DownloadErrIOText},
        {.key = "_Err_FileNotExist", .target = &t.ErrFileNotExistText},
        {.key = "ProgressInfo", .target = &t.DownProgressFmt},
        {.key = "SpaceInfo", .target = &t.SpaceInfoFmt},
        {.key = "_DownloadSuccess", .target = &t.DownloadSuccessText},
    };
    // Targets are overwritten in place, so a second run replaces the earlier language. A copy
    // already put into a widget does not follow.
    for (const KeyedText& k : texts)
        *k.target = text(k.key);
}

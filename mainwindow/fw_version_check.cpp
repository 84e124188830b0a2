// Reading the printer's firmware version, comparing versions, and the command-set permission switch.
#include "mainwindow/fw_version_check.h"

#include "core/cmds_library.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "printer/mdlZumoVarLists.h"

#include <string_view>

namespace
{

// The view points into the storage behind `word` without copying, so it must not outlive that
// storage.
QByteArrayView wordView(std::string_view word)
{
    return QByteArrayView(word.data(), static_cast<qsizetype>(word.size()));
}

// One part of a version text: a run of digits, or a run of other characters.
struct VersionPart {
    bool digits = false;
    QStringView text;
};

// Cuts the text wherever digits and other characters meet: "V1.10b" gives "V", "1", ".", "10",
// "b". The parts are views into `version`, so that string must outlive the list.
QList<VersionPart> splitVersion(const QString& version)
{
    QList<VersionPart> parts;
    qsizetype i = 0;
    while (i < version.size()) {
        const bool digits = version.at(i).isDigit();
        qsizetype j = i;
        // The character at i always matches its own kind, so each run has at least one character
        // and the outer loop advances.
        while (j < version.size() && version.at(j).isDigit() == digits)
            ++j;
        parts.append({digits, QStringView(version).mid(i, j - i)});
        i = j;
    }
    return parts;
}

// Compares two runs of digits by value without converting them (any length): leading zeros dropped,
// then the longer number is the greater, then digit by digit.
int compareDigitRuns(QStringView a, QStringView b)
{
    // The last digit is kept even when it is zero, so "000" and "0" compare as equal.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b, Qt::CaseSensitive);
}

} // namespace

void LoadAltCmdSetFlag()
{
    AltCmdSet = CmdsLibrary().GetPermissionByNo(QString::fromLatin1(AltCmdSetPermissionNo));
}

void GetPrtFwVer(bool openFirst, bool& success, bool showBox, QString& version)
{
    version.clear();
    success = false;
    bool openedHere = false;
    if (openFirst) {
        // Read before TryOpenPort changes the state: a port that was already open stays open at
        // the end, and only one opened here is closed.
        const bool wasOpen = PortIsOpen.load() != 0;
        QString errorText;
        if (!TryOpenPort(errorText, showBox))
            return;
        openedHere = !wasOpen;
    }
    (void)ReadPending();
    const QString model = ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : FtnCurrentModel();
    int count = 0;
    QString reply;
    if (IsKeyOnlyModel(model))
        reply = GetValTraced2(wordView(CmdWord("version")), &count);
    else if (option_lists::IsNewerModel(model))
        reply = GetValTraced(wordView(CmdWord("printer_version")), &count);
    else
        reply = GetValTraced(wordView(CmdWord("version")), &count);
    // An empty reply with a nonzero count also gets here, but its empty text leaves `success`
    // false.
    if (!reply.isEmpty() || count != 0) {
        version = PrintableVersionText(reply);
        success = !version.isEmpty();
    }
    if (openedHere)
        ClosePort();
}

// Strips white space and NULs from both ends, so "V1.02\r\n" gives "V1.02". An unprintable or
// replacement character left inside rejects the whole reply, and the empty result makes
// GetPrtFwVer report failure.
QString PrintableVersionText(const QString& reply)
{
    qsizetype begin = 0;
    qsizetype end = reply.size();
    const auto padding = [](QChar c) { return c.isSpace() || c.unicode() == 0; };
    while (begin < end && padding(reply.at(begin)))
        ++begin;
    while (end > begin && padding(reply.at(end - 1)))
        --end;
    const QStringView text = QStringView(reply).mid(begin, end - begin);
    for (const QChar c : text) {
        if (!c.isPrint() || c == QChar::ReplacementCharacter)
            return QString();
    }
    return text.toString();
}

// "1.10" is newer than "1.9" because 10 and 9 compare as numbers; "1.02" and "1.2" are equal,
// which gives false.
bool IsNewerFirmwareVersion(const QString& latest, const QString& current)
{
    const QString a = latest.trimmed();
    const QString b = current.trimmed();
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The parts refer to the trimmed copies `a` and `b`, which must stay alive and unchanged
    // through the loop.
    const QList<VersionPart> pa = splitVersion(a);
    const QList<VersionPart> pb = splitVersion(b);
    for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i) {
        int c = 0;
        if (pa[i].digits && pb[i].digits)
            c = compareDigitRuns(pa[i].text, pb[i].text);
        else
            c = pa[i].text.compare(pb[i].text, Qt::CaseSensitive);
        if (c != 0)
            return c > 0;
    }
    // All shared parts are equal, so extra parts decide: "1.2.1" and "1.2b" are both newer than
    // "1.2".
    return pa.size() > pb.size();
}

// Reading the printer's firmware version, comparing it with the latest published one through the command library, and the command-set permission switch.
#include "tools/fw_version_check.h"

#include "core/cmds_library.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "platform/shell_open.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "printer/mdlZumoVarLists.h"

#include <string_view>

namespace
{

// Gets the printer's firmware version over the port, asks the command library for the latest
// published one and decides which is newer. RunFirmwareCheck ties the steps together: GetPrtFwVer
// reads and PrintableVersionText filters the reply, QueryLatestFirmware asks the service, and
// IsNewerFirmwareVersion compares the two. A step that fails leaves its texts empty, and an empty
// version never counts as newer. The remaining functions answer whether a check is possible or
// allowed, which code a model is asked under, and which command set applies.
QByteArrayView wordView(std::string_view word)
{
    return QByteArrayView(word.data(), static_cast<qsizetype>(word.size()));
}

// One part of a version text: a run of ASCII digits, or a run of other characters.
struct VersionPart {
    bool digits = false;
    // A view into the string that was split, not a copy; that string must outlive the list of
    // parts.
    QStringView text;
};

// Only 0-9 count as digits: a digit of another script ("٢") is compared by its code like any other
// character, so that the order stays the same whichever pair is compared.
bool asciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "1.00.48" gives five parts: "1", ".", "00", ".", "48". Digit and other runs alternate, and each
// pass takes at least one character, so the loop ends. An empty text gives an empty list.
QList<VersionPart> splitVersion(const QString& version)
{
    QList<VersionPart> parts;
    qsizetype i = 0;
    while (i < version.size()) {
        const bool digits = asciiDigit(version.at(i));
        qsizetype j = i;
        while (j < version.size() && asciiDigit(version.at(j)) == digits)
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
    // The last digit is kept, so "000" becomes "0" and not an empty run.
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    // Without leading zeros a longer run is the larger number: "007" against "12" becomes "7"
    // against "12" and gives -1. At equal length, comparing by character code gives the numeric
    // order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b, Qt::CaseSensitive);
}

// Display names per model code of the firmware service, first matching group wins.
struct ModelCodeGroup {
    const char* displayNames;  // comma-framed
    const char* code;
};
constexpr ModelCodeGroup kModelCodeGroups[] = {
    {.displayNames = ",qR5C,DX530C,D60,qR355,U540K,", .code = "qR5C"},
    {.displayNames = ",qM5C,DX510C,Y520,RD53V,TORMEL,", .code = "qM5C"},
    {.displayNames = ",qR5N,VYN CY59 LCD USE,VYN CY59 USE,Z-6500,KV700,KV740,KV900,KV940,BD5111M,Corvane,Telis,"
                     "Corvane Pro,Telis Pro,",
     .code = "qR5N"},
    {.displayNames = ",qW5C,DX520C,", .code = "qW5C"},
    {.displayNames = ",qR5A,DX530A,OMBREL RD3572,MDR-931,", .code = "qR5A"},
};

} // namespace

QString FirmwareModelCode(const QString& displayName)
{
    // Table order matters: a name entered in two groups would get the code of the earlier one.
    for (const ModelCodeGroup& g : kModelCodeGroups) {
        if (IsInCommaList(displayName, QString::fromLatin1(g.displayNames)))
            return QString::fromLatin1(g.code);
    }
    return displayName;
}

bool FirmwareServiceAvailable()
{
    // Looks only at whether the entry is loaded; nothing is sent, so it is cheap enough for
    // setting up a dialog.
    return CmdsLibrary().Cmds_GetPrtFirmwareLastOutputInfo != nullptr;
}

bool FirmwareCheckAllowed(const QString& model)
{
    return CmdsLibrary().GetPermissionByNo(QString::fromLatin1(FwVersionCheckPermissionNo)) == 1 ||
           IsInCommaList(model, QString::fromLatin1(FwCheckModelsWithoutPermission));
}

bool IsOpenableFirmwareLink(const QString& link)
{
    // checkLink only judges the address; Opened here means that it would be accepted, not that a
    // browser was started.
    return platform::checkLink(link.trimmed(), platform::LinkScope::Web) == platform::ShellOpenResult::Opened;
}

LatestFirmwareInfo QueryLatestFirmware(const QString& serviceAddress, const QString& modelCode)
{
    LatestFirmwareInfo info;
    QString second, third, longText;
    // The entry fills seven arguments by position; the second, third and long texts are received
    // only to satisfy the call and are dropped.
    info.ok = CmdsLibrary().GetPrtFirmwareLastOutputInfo(serviceAddress, modelCode, info.version, second, third,
                                                         info.link, longText) != 0;
    info.version = info.version.trimmed();
    info.link = info.link.trimmed();
    // An answer without a version names nothing to compare with.
    if (info.version.isEmpty())
        info.ok = false;
    // Clears both texts on any failure, so a link that came without a version cannot reach the
    // offer.
    if (!info.ok) {
        info.version.clear();
        info.link.clear();
    }
    return info;
}

// Asks the printer first, so an unreadable printer costs no service call. For example, a printer
// at 1.00.5 whose query fails ends as ServiceFailed normally; in debug mode it is compared with
// 1.00.48 and ends as NewerAvailable, with serviceFailed set and an empty link.
FwCheckResult RunFirmwareCheck(const QString& serviceAddress, const QString& modelCode, bool debugMode)
{
    FwCheckResult r;
    bool read = false;
    GetPrtFwVer(true, read, true, r.printerVersion);
    if (!read) {
        r.outcome = FwCheckOutcome::PrinterUnread;
        return r;
    }
    const LatestFirmwareInfo latest = QueryLatestFirmware(serviceAddress, modelCode);
    if (!latest.ok) {
        r.serviceFailed = true;
        if (!debugMode) {
            r.outcome = FwCheckOutcome::ServiceFailed;
            return r;
        }
        r.latest = QString::fromLatin1(DebugFallbackLatestVersion);
    } else {
        r.latest = latest.version;
        r.link = latest.link;
    }
    r.outcome = IsNewerFirmwareVersion(r.latest, r.printerVersion) ? FwCheckOutcome::NewerAvailable
                                                                   : FwCheckOutcome::UpToDate;
    return r;
}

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
        // Noted before TryOpenPort, since afterwards the port is open either way. A port that was
        // already open stays open for its user; only one opened here is closed again.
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
    // The order decides: a key-only model is asked through GetValTraced2 even if it is also in the
    // newer-model list.
    if (IsKeyOnlyModel(model))
        reply = GetValTraced2(wordView(CmdWord("version")), &count);
    else if (option_lists::IsNewerModel(model))
        reply = GetValTraced(wordView(CmdWord("printer_version")), &count);
    else
        reply = GetValTraced(wordView(CmdWord("version")), &count);
    if (!reply.isEmpty() || count != 0) {
        version = PrintableVersionText(reply);
        // A reply that is not printable text comes back empty, so success is true exactly when
        // version holds something.
        success = !version.isEmpty();
    }
    if (openedHere)
        ClosePort();
}

QString PrintableVersionText(const QString& reply)
{
    qsizetype begin = 0;
    qsizetype end = reply.size();
    // Trims NULs as well as white space: "\r\n1.00.48" followed by a NUL becomes "1.00.48". A line
    // end between two characters is not trimmed and makes the whole reply invalid.
    const auto padding = [](QChar c) { return c.isSpace() || c.unicode() == 0; };
    while (begin < end && padding(reply.at(begin)))
        ++begin;
    while (end > begin && padding(reply.at(end - 1)))
        --end;
    const QStringView text = QStringView(reply).mid(begin, end - begin);
    for (const QChar c : text) {
        // The replacement character stands for undecodable bytes but counts as printable in Qt,
        // hence its own test.
        if (!c.isPrint() || c == QChar::ReplacementCharacter)
            return QString();
    }
    return text.toString();
}

bool IsNewerFirmwareVersion(const QString& latest, const QString& current)
{
    const QString a = latest.trimmed();
    const QString b = current.trimmed();
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QList<VersionPart> pa = splitVersion(a);
    const QList<VersionPart> pb = splitVersion(b);
    // The first differing part decides. For 1.10 against 1.9 the parts "1" and "." are equal, then
    // 10 beats 9, so the result is true.
    for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i) {
        int c = 0;
        if (pa[i].digits && pb[i].digits)
            c = compareDigitRuns(pa[i].text, pb[i].text);
        else
            c = pa[i].text.compare(pb[i].text, Qt::CaseSensitive);
        if (c != 0)
            return c > 0;
    }
    // All shared parts are equal here, so the text with more parts is newer: 1.00.1 beats 1.00,
    // while 1.0 and 1.00 are the same version and give false.
    return pa.size() > pb.size();
}

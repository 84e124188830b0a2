// The firmware-version check end to end: the printer's version from the simulator, the latest one from the stand-in command library (newer, same, older, failing) and without it.
#include "service_sim_fixture.h"
#include "../on_dialog.h"

#include "cmds_stub_paths.h"
#include "core/cmds_library.h"
#include "platform/shell_open.h"
#include "tools/fw_check_dialogs.h"
#include "tools/fw_version_check.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The stand-in command library loaded from a folder of its own (a fresh copy: a fresh load), or none.
class FwCheckSim : public ServiceSimTest {
protected:
    // The library, the three variables and the URL opener belong to the whole process, so they are
    // put back here even when a test stopped at a failed ASSERT. Otherwise the next test would
    // start with this one's stub. The base class is torn down last, in the reverse order of
    // setting up.
    void TearDown() override
    {
        // The copy is unloaded while its folder still exists. The folder goes with the fixture
        // object, after TearDown, and Windows cannot delete a library file that is still loaded.
        CmdsLibrary().UnloadCommandsDll();
        qunsetenv("CMDS_STUB_FW");
        qunsetenv("CMDS_STUB_DENY");
        qunsetenv("CMDS_STUB_LOG");
        // An empty function replaces the test's lambda, which captures a local variable of the
        // test body by reference and would dangle from here on.
        platform::setUrlOpener({});
        ServiceSimTest::TearDown();
    }

    // An ASSERT in here only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. Tests that steer the stub by CMDS_STUB_FW
    // or CMDS_STUB_DENY set those variables before calling.
    void loadStub()
    {
        ASSERT_TRUE(dir.isValid());
        // The slash at the end matters: the library path and the log name are appended to this
        // string directly.
        const QString exe = dir.path() + QStringLiteral("/");
        ASSERT_TRUE(QDir().mkpath(exe + QStringLiteral("PrtDll")));
        // QFile::copy creates no folders, so PrtDll has to exist by now. It also fails when the
        // target is already there, so loadStub works once per test.
        ASSERT_TRUE(QFile::copy(QStringLiteral(STUB_CMDS_FULL_PATH), exe + QLatin1String(kCmdsLibraryRelPath)));
        qputenv("CMDS_STUB_LOG", (exe + QStringLiteral("calls.log")).toUtf8());
        ASSERT_TRUE(CmdsLibrary().LoadCommandsDll(exe));
    }

    // Gives one entry per logged call, with the function name first and the arguments after it,
    // separated by "|". A log that cannot be opened gives an empty list: a test that expects a
    // call then fails, but one that expects no call passes.
    QStringList stubCalls() const
    {
        QFile f(dir.path() + QStringLiteral("/calls.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Without SkipEmptyParts a line break at the end of the log would add an empty last entry.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The printer answers `version` to every version query.
    void printerVersion(const char* version)
    {
        // Both words get the same value, so the tests do not depend on which of the two the check
        // asks for.
        sim->setWord("version", version);
        sim->setWord("printer_version", version);
    }

    // Boxes of other kinds are left out, so an empty result does not rule out an error box.
    QList<core::RecordingDialogService::Box> infoBoxes() const
    {
        QList<core::RecordingDialogService::Box> out;
        for (const auto& b : boxes.boxes()) {
            if (b.kind == core::BoxKind::Info)
                out << b;
        }
        return out;
    }

    // Google Test builds a new fixture object for each test, so each one has its own folder and
    // logs never mix.
    QTemporaryDir dir;
};

// One row of the table: the printer's reply, the service's answer and the mode go in, the other
// fields are what RunFirmwareCheck must return. Plain pointers are enough because the rows use
// string literals, which live for the whole run.
struct CheckCase {
    const char* name;
    const char* printer;  // the printer's version reply
    const char* service;  // $CMDS_STUB_FW ("fail" or "version|link"); null: no command library
    bool debugMode;
    FwCheckOutcome outcome;
    // Kept apart from the outcome: in debug mode a failing service still ends in NewerAvailable,
    // and only this flag tells that the service gave no answer.
    bool serviceFailed;
    const char* latest;  // the version compared
    // Expected link. It is empty in all rows where the service failed, also in debug mode, where a
    // version is reported all the same.
    const char* link;
};
// Google Test finds this overload by the argument's type and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface is added on its own because TestWithParam would bring in ::testing::Test a
// second time, beside the one the simulator fixture already has.
class FwCheckCases : public FwCheckSim, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(FwCheckCases, ComparesThePrintersVersionWithTheLatestOne)
{
    const CheckCase& c = GetParam();
    printerVersion(c.printer);
    // Only a null service leaves the library unloaded. With "fail" the library is there and
    // answers with a failure, so FirmwareServiceAvailable must still be true.
    if (c.service != nullptr) {
        qputenv("CMDS_STUB_FW", c.service);
        ASSERT_NO_FATAL_FAILURE(loadStub());
    }
    EXPECT_EQ(FirmwareServiceAvailable(), c.service != nullptr);
    const FwCheckResult r = RunFirmwareCheck(QStringLiteral("https://svc.example/fw"), QStringLiteral("qM5C"), c.debugMode);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.printerVersion, QLatin1String(c.printer));
    EXPECT_EQ(r.serviceFailed, c.serviceFailed);
    EXPECT_EQ(r.latest, QLatin1String(c.latest));
    EXPECT_EQ(r.link, QLatin1String(c.link));
    // The printer was asked for its version once, on a connection of its own that was closed again.
    EXPECT_EQ(receivedSoFar().size(), 1) << dump(receivedSoFar());
    if (c.service != nullptr) {
        // contains() compares whole entries, so both the address and the model code must have
        // reached the library unchanged. This is asked of the failing rows too.
        EXPECT_TRUE(stubCalls().contains(QStringLiteral("Cmds_GetPrtFirmwareLastOutputInfo|https://svc.example/fw|qM5C")))
            << stubCalls().join(QLatin1Char('\n')).toStdString();
    }
}

// NumericPartsNotText is the row that tells numbers from text: as text "1.00.5" sorts after
// "1.00.48" because '5' is greater than '4', but as numbers 5 is less than 48, so the service has
// the newer one. An older version on the service counts as up to date. Each name becomes part of a
// test name, so it must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Service, FwCheckCases,
    ::testing::Values(
        CheckCase{"NewerOnTheService", "1.00.47", "1.00.48|https://fw.example/qM5C.bin", false,
                  FwCheckOutcome::NewerAvailable, false, "1.00.48", "https://fw.example/qM5C.bin"},
        CheckCase{"SameVersion", "1.00.48", "1.00.48|https://fw.example/qM5C.bin", false, FwCheckOutcome::UpToDate,
                  false, "1.00.48", "https://fw.example/qM5C.bin"},
        CheckCase{"OlderOnTheService", "1.00.49", "1.00.48|https://fw.example/qM5C.bin", false,
                  FwCheckOutcome::UpToDate, false, "1.00.48", "https://fw.example/qM5C.bin"},
        CheckCase{"NumericPartsNotText", "1.00.5", "1.00.48|https://fw.example/qM5C.bin", false,
                  FwCheckOutcome::NewerAvailable, false, "1.00.48", "https://fw.example/qM5C.bin"},
        CheckCase{"FailingService", "1.00.47", "fail", false, FwCheckOutcome::ServiceFailed, true, "", ""},
        CheckCase{"FailingServiceInDebugMode", "1.00.47", "fail", true, FwCheckOutcome::NewerAvailable, true,
                  "1.00.48", ""},
        CheckCase{"ServiceWithoutVersion", "1.00.47", "|https://fw.example/x.bin", false,
                  FwCheckOutcome::ServiceFailed, true, "", ""},
        CheckCase{"NoCommandLibrary", "1.00.47", nullptr, false, FwCheckOutcome::ServiceFailed, true, "", ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The order of versions is an order: whichever two are compared, it never goes round in a circle, also with
// digits of other scripts (Arabic-Indic "٢", full-width "２", Devanagari "३") among ASCII digits and letters.
TEST(FirmwareVersionOrder, IsTransitiveAndAntisymmetricWithDigitsOfOtherScripts)
{
    const QStringList versions = {QStringLiteral("10"),        QString::fromUtf8("\u0662"), QStringLiteral("A"),
                                  QStringLiteral("9"),         QString::fromUtf8("\uFF12"), QString::fromUtf8("\u0969"),
                                  QStringLiteral("1.00.48"),   QStringLiteral("1.00.5"),    QString::fromUtf8("1.00.\u0665"),
                                  QString::fromUtf8("1.\u0660\u0660.48"), QStringLiteral("1.0a"), QStringLiteral("V2")};
    for (const QString& a : versions) {
        for (const QString& b : versions) {
            // The pairs include each string with itself. Then both calls are the same, so a
            // version that counts as newer than itself fails here too.
            EXPECT_FALSE(IsNewerFirmwareVersion(a, b) && IsNewerFirmwareVersion(b, a))
                << a.toStdString() << " and " << b.toStdString();
            for (const QString& c : versions) {
                // Only a chain of two "newer" answers says something about a and c; other triples
                // are passed over.
                if (IsNewerFirmwareVersion(a, b) && IsNewerFirmwareVersion(b, c)) {
                    EXPECT_TRUE(IsNewerFirmwareVersion(a, c))
                        << a.toStdString() << " > " << b.toStdString() << " > " << c.toStdString();
                }
            }
        }
    }
    // The circle of the report: "10" > "٢" > "A" > "10" no longer holds; "٢" counts by its code.
    EXPECT_TRUE(IsNewerFirmwareVersion(QString::fromUtf8("\u0662"), QStringLiteral("10")));
    // Together with the line before, this puts "10" below both others, so no circle can close
    // through it.
    EXPECT_TRUE(IsNewerFirmwareVersion(QStringLiteral("A"), QStringLiteral("10")));
    // ASCII digits still count by value.
    EXPECT_TRUE(IsNewerFirmwareVersion(QStringLiteral("1.00.48"), QStringLiteral("1.00.5")));
}

// The library is loaded and could be asked, so the absence of a query comes from the unread
// printer and not from a missing library.
TEST_F(FwCheckSim, SilentPrinterMeansNoServiceQuery)
{
    ASSERT_NO_FATAL_FAILURE(loadStub());
    sim::Faults f;
    f.silent = true;
    sim->setFaults(f);
    const FwCheckResult r = RunFirmwareCheck(QStringLiteral("https://svc.example/fw"), QStringLiteral("qM5C"), false);
    EXPECT_EQ(r.outcome, FwCheckOutcome::PrinterUnread);
    // The log may hold other calls, so only the firmware query itself is ruled out.
    for (const QString& call : stubCalls())
        EXPECT_FALSE(call.startsWith(QStringLiteral("Cmds_GetPrtFirmwareLastOutputInfo"))) << call.toStdString();
}

// The result is filled in by hand, so only the presenting half is tested: neither the printer nor
// the command library is asked.
TEST_F(FwCheckSim, PresentingANewerVersionOffersItsLink)
{
    FwCheckResult r;
    r.outcome = FwCheckOutcome::NewerAvailable;
    r.printerVersion = QStringLiteral("1.00.47");
    r.latest = QStringLiteral("1.00.48");
    r.link = QStringLiteral("https://fw.example/qM5C.bin");
    QString shownLatest;
    QString offered;
    QUrl opened;
    // Stands in for the system's opener, so no browser starts. Returning true reports the link as
    // opened.
    platform::setUrlOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    // Registered before PresentFirmwareCheck because the offer appears inside that call. The
    // lambda only stores what it sees, and the values are compared after the call has returned.
    test_dialogs::OnDialog<TfrmCheckPrtFwVer>([&offered](TfrmCheckPrtFwVer& offer) {
        offered = offer.findChild<QLabel*>(QStringLiteral("pnlVer"))->text();
        auto* download = offer.findChild<QPushButton*>(QStringLiteral("btnDownPrtFwVer"));
        EXPECT_TRUE(download->isEnabled());
        // click() does nothing on a disabled button, so a refused link would leave opened empty
        // and fail the comparison below.
        download->click();
    });
    PresentFirmwareCheck(r, [&shownLatest](const QString& v) { shownLatest = v; }, nullptr);
    EXPECT_EQ(shownLatest, QStringLiteral("1.00.48"));
    EXPECT_EQ(offered, QStringLiteral("New firmware 1.00.48 is available."));
    EXPECT_EQ(opened, QUrl(QStringLiteral("https://fw.example/qM5C.bin")));
    // The offer dialog is the whole message; no info box may come on top of it.
    EXPECT_TRUE(infoBoxes().isEmpty());
}

TEST_F(FwCheckSim, PresentingTheSameVersionSaysItIsUpToDate)
{
    FwCheckResult r;
    r.outcome = FwCheckOutcome::UpToDate;
    r.latest = QStringLiteral("1.00.48");
    // No dialog handler is registered here, since this outcome ends in a single info box.
    PresentFirmwareCheck(r, [](const QString&) {}, nullptr);
    ASSERT_EQ(infoBoxes().size(), 1);
    EXPECT_EQ(infoBoxes().first().text, ShippedLanguage::text("Lang_All_00210072_11"));
}

TEST_F(FwCheckSim, PresentingAFailedServiceSaysSoAndShowsNoVersion)
{
    FwCheckResult r;
    r.outcome = FwCheckOutcome::ServiceFailed;
    r.serviceFailed = true;
    bool shown = false;
    // The flag catches the call itself, so passing on an empty version would fail the test as
    // well.
    PresentFirmwareCheck(r, [&shown](const QString&) { shown = true; }, nullptr);
    EXPECT_FALSE(shown);
    ASSERT_EQ(infoBoxes().size(), 1);
    EXPECT_EQ(infoBoxes().first().text, ShippedLanguage::text("Lang_All_00210078_11"));
}

// The one flag opens drives all the expectations of the test: the verdict on the link, the state
// of the button, the number of openings and the number of boxes.
struct LinkCase {
    const char* name;
    const char* link;
    bool opens;
};
void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}
// Needs neither the simulator nor the command library, so it derives from the plain parameterised
// base and resets only the opener.
class FwLinkCases : public ::testing::TestWithParam<LinkCase> {
protected:
    void TearDown() override { platform::setUrlOpener({}); }
    ShippedLanguage texts;
};

TEST_P(FwLinkCases, OnlyWebLinksFromTheServiceAreOpened)
{
    const LinkCase& c = GetParam();
    EXPECT_EQ(IsOpenableFirmwareLink(QLatin1String(c.link)), c.opens);
    int opened = 0;
    platform::setUrlOpener([&opened](const QUrl&) {
        ++opened;
        return true;
    });
    core::RecordingDialogService boxes;
    // The service is a local object of the test, so the pointer is taken back below before that
    // object goes out of scope.
    core::setDialogService(&boxes);
    TfrmCheckPrtFwVer offer;
    offer.SetNewVerInfo(QStringLiteral("1.00.48"), QLatin1String(c.link));
    auto* download = offer.findChild<QPushButton*>(QStringLiteral("btnDownPrtFwVer"));
    EXPECT_EQ(download->isEnabled(), c.opens);
    // The handler is called directly because click() would do nothing on the disabled button. This
    // way the handler's own refusal is reached as well.
    offer.btnDownPrtFwVerClick();
    core::setDialogService(nullptr);
    // Exactly one of two things happens: the link is opened without a box, or one box appears and
    // nothing is opened.
    EXPECT_EQ(opened, c.opens ? 1 : 0);
    EXPECT_EQ(boxes.boxes().size(), c.opens ? 0 : 1);
}

// Only the schemes http and https pass. PlainPath has no scheme at all, and Empty is the link a
// failed service leaves in the result.
INSTANTIATE_TEST_SUITE_P(
    Links, FwLinkCases,
    ::testing::Values(LinkCase{"Https", "https://fw.example/a.bin", true},
                      LinkCase{"Http", "http://fw.example/a.bin", true},
                      LinkCase{"Ftp", "ftp://fw.example/a.bin", false},
                      LinkCase{"LocalFile", "file:///etc/passwd", false},
                      LinkCase{"Script", "javascript:alert(1)", false},
                      LinkCase{"Mail", "mailto:fw@example.com", false},
                      LinkCase{"PlainPath", "/usr/bin/xterm", false}, LinkCase{"Empty", "", false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

struct CodeCase {
    const char* display;
    const char* code;
};
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.display;
}
class FwModelCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FwModelCodes, MapsTheDisplayNameToTheServicesModelCode)
{
    EXPECT_EQ(FirmwareModelCode(QLatin1String(GetParam().display)), QLatin1String(GetParam().code));
}

// qM3N and qR5 come back unchanged, as names without a mapping. qR355 becomes qR5C while qR5 stays
// as it is, so the name is not matched by its beginning.
INSTANTIATE_TEST_SUITE_P(Codes, FwModelCodes,
                         ::testing::Values(CodeCase{"DX530A", "qR5A"}, CodeCase{"qR355", "qR5C"},
                                           CodeCase{"TORMEL", "qM5C"}, CodeCase{"Telis Pro", "qR5N"},
                                           CodeCase{"DX520C", "qW5C"}, CodeCase{"qM3N", "qM3N"},
                                           CodeCase{"qR5", "qR5"}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                             // The display name serves as the test name, where Google Test takes
                             // only letters, digits and underscores: "Telis Pro" becomes
                             // "Telis_Pro".
                             std::string n = info.param.display;
                             // The cast below is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(FwCheckSim, VersionDialogWithoutPermissionReadsTheVersionButCannotCheck)
{
    qputenv("CMDS_STUB_DENY", FwVersionCheckPermissionNo);
    ASSERT_NO_FATAL_FAILURE(loadStub());
    printerVersion("1.00.47");
    // Built only after the stub is loaded, because the dialog's constructor already settles
    // whether the check button can be used.
    TfrmCheckVer dialog;
    dialog.SetPrtName(QStringLiteral("qM5C"));
    // Reading the version concerns the printer alone, so the field is filled although the check is
    // denied.
    dialog.ReadCurrentVersion();
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtPFwCurrVer"))->text(), QStringLiteral("1.00.47"));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("btnCheckPrtFwVer"))->isEnabled());
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("txtSupport_PFwCurrVer"))->text(),
              ShippedLanguage::text("Lang_All_00010023_11"));
}

TEST_F(FwCheckSim, VersionDialogWithoutCommandLibrarySaysTheCheckIsUnavailable)
{
    printerVersion("1.00.47");
    TfrmCheckVer dialog;
    // Looked at straight after construction, with no read or name set: the missing library alone
    // disables the button, and both the tooltip and the label give the reason.
    auto* check = dialog.findChild<QPushButton*>(QStringLiteral("btnCheckPrtFwVer"));
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->toolTip(), ShippedLanguage::text("Lang_FwCheckNoCmdsLib"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("txtSupport_PFwCurrVer"))->text(),
              ShippedLanguage::text("Lang_FwCheckNoCmdsLib"));
}

TEST_F(FwCheckSim, VersionDialogChecksWithTheNameItWasGiven)
{
    qputenv("CMDS_STUB_FW", "1.00.48|https://fw.example/x.bin");
    ASSERT_NO_FATAL_FAILURE(loadStub());
    printerVersion("1.00.48");
    TfrmCheckVer dialog;
    dialog.SetPrtName(QStringLiteral("DX530A"));  // sent as it is, without the model-code mapping
    auto* check = dialog.findChild<QPushButton*>(QStringLiteral("btnCheckPrtFwVer"));
    ASSERT_TRUE(check->isEnabled());
    // One click does the whole run: it reads the printer, asks the service, fills both fields and
    // presents the result. 1.00.48 on both sides leads to the up-to-date box.
    check->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtPFwCurrVer"))->text(), QStringLiteral("1.00.48"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("edtPFwLastOutVer"))->text(),
              QStringLiteral("Latest version: 1.00.48"));
    ASSERT_EQ(infoBoxes().size(), 1);
    EXPECT_EQ(infoBoxes().first().text, ShippedLanguage::text("Lang_All_00210072_11"));
    bool asked = false;
    // The model is the last field of a logged call. The "|" in front makes the whole field count,
    // and the mapped code qR5A would not match.
    for (const QString& call : stubCalls())
        asked = asked || call.endsWith(QStringLiteral("|DX530A"));
    EXPECT_TRUE(asked) << stubCalls().join(QLatin1Char('\n')).toStdString();
}

} // namespace

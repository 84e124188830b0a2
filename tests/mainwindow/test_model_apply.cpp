// Tests of the model application: model names, port kinds and captions, the stored port choice per model.
#include "test_startup_connect_fixture.h"

#include "mainwindow/model_apply.h"
#include "printer/mdlConst_PrtName.h"
#include <ostream>

namespace
{

// ---- Port strings and their kinds ----

TEST(PortKinds, KindOfAPortStringFollowsTheLinkParser)
{
    // Case and surrounding blanks do not matter: " usb " counts as USB and "net,..." as network. A
    // device path such as /dev/ttyUSB0 is a serial port despite the letters USB in it. A prefix
    // alone is not enough: "LPT9" and "NET," without an address both give PortKindNone.
    const struct {
        const char* port;
        int kind;
    } cases[] = {
        {"USB", PortKindUsb},
        {" usb ", PortKindUsb},
        {"COM,BAUDRATE_9600", PortKindCom},
        {"COM3,115200,n,8,1,n", PortKindCom},
        {"/dev/ttyUSB0,9600", PortKindCom},
        {"LPT1", PortKindLpt},
        {"LPT4", PortKindLpt},
        {"NET,192.168.0.33", PortKindNet},
        {"net,127.0.0.1,9100", PortKindNet},
        {"", PortKindNone},
        {"LPT9", PortKindNone},
        {"FOO,1", PortKindNone},
        {"NET,", PortKindNone},
    };
    // The port string is added to the message because the loop shares one check, which would not
    // otherwise tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(PortKindOfPortString(QString::fromLatin1(c.port)), c.kind) << c.port;
}

TEST(PortKinds, CaptionsAndKindsMapBothWays)
{
    const QStringList captions = {QStringLiteral("USB"), QStringLiteral("COM"), QStringLiteral("LPT"),
                                  QStringLiteral("ETH")};
    // Kinds count from 1 and the list from 0, so kind 4 is compared with captions.at(3), "ETH".
    for (int kind = 1; kind <= 4; ++kind) {
        EXPECT_EQ(CaptionOfPortType(kind), captions.at(kind - 1));
        EXPECT_EQ(PortTypeOfCaption(captions.at(kind - 1)), kind);
    }
    // The neighbours of the valid range 1 to 4 give an empty caption, and in the other direction a
    // text that is no caption gives 0.
    EXPECT_EQ(CaptionOfPortType(0), QString());
    EXPECT_EQ(CaptionOfPortType(5), QString());
    // Port strings begin with "NET" but the caption reads "ETH", so the prefix of a port string
    // must not be passed as a caption.
    EXPECT_EQ(PortTypeOfCaption(QStringLiteral("NET")), 0);
    EXPECT_EQ(PortTypeOfCaption(QStringLiteral("usb")), 0) << "captions compare exactly";
    EXPECT_EQ(PortTypeOfCaption(QString()), 0);
}

// The order of the captions matters as well as their presence, because the view holds the choice
// as an index into them. Without LPT, "ETH" moves from index 3 to index 2 while its kind stays 4,
// so a kind has to be found through the caption and not as index plus one.
TEST(PortKinds, CaptionsOfferedPerModel)
{
    const QStringList all = {QStringLiteral("USB"), QStringLiteral("COM"), QStringLiteral("LPT"),
                             QStringLiteral("ETH")};
    EXPECT_EQ(PortTypeCaptionsForModel(QStringLiteral("qM5C")), all);
    // With no model name there is no restriction, and the full list is offered.
    EXPECT_EQ(PortTypeCaptionsForModel(QString()), all);
    EXPECT_EQ(PortTypeCaptionsForModel(QStringLiteral("DYY-11VK")),
              (QStringList{QStringLiteral("USB"), QStringLiteral("COM"), QStringLiteral("ETH")}));
    EXPECT_EQ(PortTypeCaptionsForModel(QStringLiteral("DYY-11VKC")),
              (QStringList{QStringLiteral("USB"), QStringLiteral("COM"), QStringLiteral("ETH")}));
    EXPECT_EQ(PortTypeCaptionsForModel(QStringLiteral("qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B)")),
              QStringList{QStringLiteral("USB")});
}

// ---- The stored choice alone ----

struct ResolveCase {
    const char* name;
    // The kind is kept as text, as it is stored, so that rows can hold values that are no valid
    // kind, such as an empty string or " 4" with a leading blank.
    const char* kindText;
    const char* port;
    // False when the kind text is not one of 1 to 4; such rows expect kind 0 and an empty port,
    // whatever port was stored.
    bool usable;
    int kind;
    const char* expectedPort;
    // True when a port was stored but does not fit the usable kind. An empty stored port is not
    // counted as ignored, although it leads to the same default.
    bool ignored;
};

TEST(ResolveStoredPort, DecidesKindAndPortString)
{
    // Rows whose port is missing or unfit expect these defaults, so port settings left by an
    // earlier test must not show through.
    ResetGlobals(); // the four defaults
    const ResolveCase cases[] = {
        {"nothing stored", "", "", false, 0, "", false},
        {"kind 0", "0", "USB", false, 0, "", false},
        {"kind 5", "5", "NET,1.2.3.4", false, 0, "", false},
        {"kind with blank", " 4", "NET,1.2.3.4", false, 0, "", false},
        {"usb", "1", "USB", true, 1, "USB", false},
        {"usb without port", "1", "", true, 1, "USB", false},
        {"serial", "2", "COM3,115200", true, 2, "COM3,115200", false},
        {"serial without port", "2", "", true, 2, "COM,BAUDRATE_9600", false},
        {"parallel", "3", "LPT2", true, 3, "LPT2", false},
        {"network", "4", "NET,10.0.0.7,9101", true, 4, "NET,10.0.0.7,9101", false},
        {"network without port", "4", "", true, 4, "NET,192.168.0.33", false},
        {"network kind, serial port", "4", "COM3,9600", true, 4, "NET,192.168.0.33", true},
        {"serial kind, network port", "2", "NET,10.0.0.7", true, 2, "COM,BAUDRATE_9600", true},
        {"usb kind, parallel port", "1", "LPT1", true, 1, "USB", true},
        {"network kind, broken port", "4", "NET,", true, 4, "NET,192.168.0.33", true},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind text comes first and the port second. Both are strings, so the compiler would
        // accept them swapped.
        const PortResolution r =
            ResolveStoredPort({QString::fromLatin1(c.kindText), QString::fromLatin1(c.port)});
        EXPECT_EQ(r.kindUsable, c.usable);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.port, QString::fromLatin1(c.expectedPort));
        EXPECT_EQ(r.storedPortIgnored, c.ignored);
    }
}

// ---- Through the model application (no printer object: every open fails at once) ----

class ModelApply : public StartUpEnvTest
{
protected:
    // The hook is set through a free function and does not belong to the test object. Clearing it
    // here also covers a test that stops early at a failed assertion, so later tests do not get
    // its transformed names.
    void TearDown() override
    {
        SetTransformPrtNameHook({});
        StartUpEnvTest::TearDown();
    }
    // Puts the model under test at index 2, behind two fixed names. The selection goes by index,
    // so it is still the last entry when the model is "qM5C" and the name appears twice.
    // ModelApplyEnabled must be 1, or ApplyCurPrtModel records the index and does not apply the
    // model.
    void select(const QString& model)
    {
        view.models = {QStringLiteral("qM5C"), QStringLiteral("DYY-11VK"), model};
        view.selectedModel = 2;
        view.ModelApplyEnabled = 1;
    }
    FakeSetToolView view;
};

struct ApplyPortCase {
    const char* name;
    const char* model;
    const char* kindText; // nullptr: nothing stored
    const char* port;
    // Index into the captions offered for the model, counted from 0. For a model with all four
    // captions it is the kind less one, so network, kind 4, is index 3.
    int expectedIndex;
    const char* expectedPortSetting;
    int expectedKind; // ModelPortKind, PortKind and PortTypeId
    // These three are the settings kept per kind after the application. They show whether the
    // stored string was taken over for its kind and that the other kinds kept their defaults.
    const char* expectedCom;
    const char* expectedLpt;
    const char* expectedNet;
    // What the settings hold for the model afterwards, which can differ from what the row stored
    // beforehand.
    const char* expectedStoredKind;
    const char* expectedStoredPort;
};

// A failing case reads as its name.
void PrintTo(const ApplyPortCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with the table row, so each row runs as a test of its own with a newly built
// fixture and view.
class ApplyPort : public ModelApply, public ::testing::WithParamInterface<ApplyPortCase>
{
};

TEST_P(ApplyPort, ChoosesThePortForTheModel)
{
    const ApplyPortCase& c = GetParam();
    const QString model = QString::fromLatin1(c.model);
    // A row with a null kind leaves the settings without any entry. Passing the null on would
    // store empty strings instead, which is a different case from a first start.
    if (c.kindText != nullptr)
        rememberPort(model, QString::fromLatin1(c.kindText), QString::fromLatin1(c.port));
    select(model);

    ApplyCurPrtModel(view);

    EXPECT_EQ(view.portIndex, c.expectedIndex);
    EXPECT_EQ(PortSetting, QString::fromLatin1(c.expectedPortSetting));
    // The device object must carry the same string as the global setting, and below the same kind
    // too.
    EXPECT_EQ(ZumoVar->DevPrt->PortName, PortSetting);
    EXPECT_EQ(GlobalVar->ModelPortKind, c.expectedKind);
    EXPECT_EQ(GlobalVar->PortKind, c.expectedKind);
    EXPECT_EQ(ZumoVar->DevPrt->PortTypeId, c.expectedKind);
    EXPECT_EQ(ComPortSetting, QString::fromLatin1(c.expectedCom));
    EXPECT_EQ(LptPortSetting, QString::fromLatin1(c.expectedLpt));
    EXPECT_EQ(NetPortSetting, QString::fromLatin1(c.expectedNet));
    // The keys are built from the model name and a suffix, so every model has its own remembered
    // choice.
    EXPECT_EQ(sysPm(model + QStringLiteral("_LastPrt")), model);
    // When USB is chosen, kind and port are both written back: "3" with "LPT2" becomes "1" with
    // "USB" for a model without LPT. With another kind the stored port stays as it was, even when
    // it was empty or did not fit.
    EXPECT_EQ(sysPm(model + QStringLiteral("_LastPortTypeId")), QString::fromLatin1(c.expectedStoredKind));
    EXPECT_EQ(sysPm(model + QStringLiteral("_LastPrtPort")), QString::fromLatin1(c.expectedStoredPort));
    // Index 0 is USB in these rows; it has no port settings to edit, so the button is disabled and
    // shows the automatic caption.
    EXPECT_EQ(view.portSetEnabled, c.expectedIndex > 0);
    EXPECT_EQ(view.portSetCaption,
              c.expectedIndex == 0 ? QStringLiteral("[Lang_AutoUSB]") : QStringLiteral("[btnPortSet]"));
    EXPECT_EQ(view.PortTypeChangeEnabled, 1);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << "a port that does not open shows no box here";
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores. Compare "parallel_not_offered" with "kind_unknown": both store "LPT2"
// and end on USB, but only the valid kind 3 carries the string into the parallel setting, while
// kind 9 leaves it at "LPT1".
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyPort,
    ::testing::Values(
        ApplyPortCase{.name = "first_start",
                      .model = "qM5C",
                      .kindText = nullptr,
                      .port = nullptr,
                      .expectedIndex = 0,
                      .expectedPortSetting = "USB",
                      .expectedKind = 1,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "1",
                      .expectedStoredPort = "USB"},
        // The parallel caption is not offered: USB is chosen, but the parallel default took the string.
        ApplyPortCase{.name = "parallel_not_offered",
                      .model = "DYY-11VK",
                      .kindText = "3",
                      .port = "LPT2",
                      .expectedIndex = 0,
                      .expectedPortSetting = "USB",
                      .expectedKind = 1,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT2",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "1",
                      .expectedStoredPort = "USB"},
        ApplyPortCase{.name = "network_without_port",
                      .model = "qR5C",
                      .kindText = "4",
                      .port = "",
                      .expectedIndex = 3,
                      .expectedPortSetting = "NET,192.168.0.33",
                      .expectedKind = 4,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "4",
                      .expectedStoredPort = ""},
        ApplyPortCase{.name = "serial_port",
                      .model = "qR5C",
                      .kindText = "2",
                      .port = "COM3,115200,n,8,1,n",
                      .expectedIndex = 1,
                      .expectedPortSetting = "COM3,115200,n,8,1,n",
                      .expectedKind = 2,
                      .expectedCom = "COM3,115200,n,8,1,n",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "2",
                      .expectedStoredPort = "COM3,115200,n,8,1,n"},
        ApplyPortCase{.name = "parallel_port",
                      .model = "qR5C",
                      .kindText = "3",
                      .port = "LPT3",
                      .expectedIndex = 2,
                      .expectedPortSetting = "LPT3",
                      .expectedKind = 3,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT3",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "3",
                      .expectedStoredPort = "LPT3"},
        // A remembered string of another kind is not used: the kind's default is.
        ApplyPortCase{.name = "network_kind_with_serial_port",
                      .model = "qR5C",
                      .kindText = "4",
                      .port = "COM3,9600",
                      .expectedIndex = 3,
                      .expectedPortSetting = "NET,192.168.0.33",
                      .expectedKind = 4,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "4",
                      .expectedStoredPort = "COM3,9600"},
        ApplyPortCase{.name = "serial_kind_with_network_port",
                      .model = "qR5C",
                      .kindText = "2",
                      .port = "NET,127.0.0.1,9",
                      .expectedIndex = 1,
                      .expectedPortSetting = "COM,BAUDRATE_9600",
                      .expectedKind = 2,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "2",
                      .expectedStoredPort = "NET,127.0.0.1,9"},
        ApplyPortCase{.name = "kind_zero",
                      .model = "qR5C",
                      .kindText = "0",
                      .port = "NET,127.0.0.1,9",
                      .expectedIndex = 0,
                      .expectedPortSetting = "USB",
                      .expectedKind = 1,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "1",
                      .expectedStoredPort = "USB"},
        ApplyPortCase{.name = "kind_unknown",
                      .model = "qR5C",
                      .kindText = "9",
                      .port = "LPT2",
                      .expectedIndex = 0,
                      .expectedPortSetting = "USB",
                      .expectedKind = 1,
                      .expectedCom = "COM,BAUDRATE_9600",
                      .expectedLpt = "LPT1",
                      .expectedNet = "NET,192.168.0.33",
                      .expectedStoredKind = "1",
                      .expectedStoredPort = "USB"}),
    [](const ::testing::TestParamInfo<ApplyPortCase>& info) { return std::string(info.param.name); });

TEST_F(ModelApply, ChoosingSerialByHandStoresTheKindAndKeepsTheStoredPort)
{
    rememberPort(QStringLiteral("qR5C"), QStringLiteral("4"), QStringLiteral("NET,127.0.0.1,9"));
    select(QStringLiteral("qR5C"));
    ApplyCurPrtModel(view);
    // The test must start from network, or the checks after the change would not show that the
    // choice by hand made the difference.
    ASSERT_EQ(view.portIndex, 3);

    // Index 1 is "COM" in the full caption list. The handler is then called directly, as a change
    // in the real view would lead to it.
    view.setPortTypeIndex(1);
    PortTypeChanged(view);

    EXPECT_EQ(sysPm(QStringLiteral("qR5C_LastPortTypeId")), QStringLiteral("2"));
    // The settings now pair kind 2 with a network string. The next application treats this like
    // the row "serial_kind_with_network_port": the string is passed over and the serial default is
    // used.
    EXPECT_EQ(sysPm(QStringLiteral("qR5C_LastPrtPort")), QStringLiteral("NET,127.0.0.1,9"));
    EXPECT_EQ(PortSetting, QStringLiteral("COM,BAUDRATE_9600"));
    EXPECT_EQ(ZumoVar->DevPrt->PortName, PortSetting);
    EXPECT_EQ(GlobalVar->PortKind, 2);
    EXPECT_EQ(GlobalVar->ModelPortKind, 4) << "the model's own kind stays as the application chose it";
}

TEST_F(ModelApply, PortTypeChangesAreIgnoredWhileSwitchedOff)
{
    select(QStringLiteral("qR5C"));
    ApplyCurPrtModel(view);
    // This has to follow the application, which leaves the switch at 1.
    view.PortTypeChangeEnabled = 0;
    view.setPortTypeIndex(3);

    PortTypeChanged(view);

    // Index 3 would mean network, but the setting and the stored kind remain those of the first
    // application.
    EXPECT_EQ(PortSetting, QStringLiteral("USB"));
    EXPECT_EQ(sysPm(QStringLiteral("qR5C_LastPortTypeId")), QStringLiteral("1"));
}

TEST_F(ModelApply, SwitchedOffOnlyRecordsTheIndex)
{
    select(QStringLiteral("qR5C"));
    // This has to come after select(), which sets the switch to 1.
    view.ModelApplyEnabled = 0;

    ApplyCurPrtModel(view);

    EXPECT_EQ(view.ModelAppliedIndex, 2);
    // Apart from the recorded index nothing happens: the view gets no calls, no current model is
    // set and no port choice is stored.
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(ZumoVar->GetCurPrtName(), QString());
    EXPECT_FALSE(sysPmHas(QStringLiteral("qR5C_LastPortTypeId")));
}

TEST_F(ModelApply, VelkaRk67EditionHidesTheStorageFigures)
{
    select(QStringLiteral("qR5C"));
    // With the application switched off, the call made for the edition stands alone in the list.
    // It also shows that this call does not depend on the switch.
    view.ModelApplyEnabled = 0;
    CurToolType = QStringLiteral("Velka");
    CurOemCo = QStringLiteral("Velka_RK67");

    ApplyCurPrtModel(view);

    EXPECT_EQ(view.calls, QStringList{QStringLiteral("hideStorageFigures")});
}

TEST_F(ModelApply, UnlistedModelIsGenerationTwoAndAListedOneZeroWithoutPrinter)
{
    select(QStringLiteral("qH5L"));
    ApplyCurPrtModel(view);
    EXPECT_EQ(ProtocolGeneration.load(), 2);

    // The second model is applied in the same test so that the 2 left by the first must be
    // replaced by 0, not merely be absent.
    select(QStringLiteral("qM5C"));
    ApplyCurPrtModel(view);
    EXPECT_EQ(ProtocolGeneration.load(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0) << "no port is left open behind the device object";
}

TEST_F(ModelApply, NameRefusedForFilesStoresNoPortChoice)
{
    // A closing bracket ends a section header in an INI file. The name still becomes the current
    // model and the port falls to USB, but no port key may be written for it.
    select(QStringLiteral("bad]name"));

    ApplyCurPrtModel(view);

    EXPECT_EQ(ZumoVar->GetCurPrtName(), QStringLiteral("bad]name"));
    EXPECT_EQ(PortSetting, QStringLiteral("USB"));
    // The file is read again through an IniFile of its own, so the check sees what was written and
    // not the values held in memory.
    platform::IniFile ini(ZumoVar->SysPmFile);
    for (const QString& key : ini.keys(QStringLiteral("SysPm_LastPrtPort")))
        EXPECT_FALSE(key.startsWith(QStringLiteral("bad"))) << key.toStdString();
    EXPECT_FALSE(QFile::exists(ZumoVar->SysPmFile + QStringLiteral(".tmp")));
}

TEST_F(ModelApply, NameWithLineBreakIsNotStoredAsLastSelection)
{
    rememberPort(QStringLiteral("qM5C"), QStringLiteral("1"), QStringLiteral("USB"));
    ZumoVar->WriteSysPmValue(QStringLiteral("SysPm"), QStringLiteral("LastSelPrtName"),
                             QStringLiteral("qM5C"));
    // Written as it stands, this value would end at the line break and the rest would open a
    // second [SysPm] section.
    select(QStringLiteral("qM5C\r\n[SysPm]"));

    ApplyCurPrtModel(view);

    // The earlier selection survives, so the refused name neither replaces nor empties it.
    EXPECT_EQ(ZumoVar->ReadSysPmValue(QStringLiteral("SysPm"), QStringLiteral("LastSelPrtName")),
              QStringLiteral("qM5C"));
    EXPECT_EQ(platform::IniFile(ZumoVar->SysPmFile).sections().count(QStringLiteral("SysPm")), 1);
}

// ---- Model names ----

TEST_F(ModelApply, HestorKeepsItsNameWhateverTheLibraryMakesOfIt)
{
    // The hook stands in for the library and answers every name with the same text and a result of
    // 1, so any name that went through it is easy to recognise.
    SetTransformPrtNameHook([](const QString&, QString& out) -> std::uint8_t {
        out = QStringLiteral("TRANSFORMED");
        return 1;
    });
    view.models = {QStringLiteral("Hestor"), QStringLiteral("qM5C")};
    QString display, base;

    view.selectedModel = 0;
    GetSelPrtNames(view, display, base);
    EXPECT_EQ(display, QStringLiteral("Hestor"));
    EXPECT_EQ(base, QStringLiteral("Hestor"));
    // The lookup by index is a second way to the names and must make the same exception as the
    // lookup by selection.
    GetPrtNamesByIndex(view, 0, display, base);
    EXPECT_EQ(base, QStringLiteral("Hestor"));

    // The counter-check: an ordinary model does take the hook's text as its base name while its
    // display name stays. Without it the checks above would also pass if the hook were never
    // called.
    view.selectedModel = 1;
    GetSelPrtNames(view, display, base);
    EXPECT_EQ(display, QStringLiteral("qM5C"));
    EXPECT_EQ(base, QStringLiteral("TRANSFORMED"));
}

TEST_F(ModelApply, SelectsTheFirstEntryOfThatNameOrNothing)
{
    view.models = {QStringLiteral("qM5C"), QStringLiteral("qR5C"), QStringLiteral("qR5C")};
    view.selectedModel = 0;

    // The name stands at indexes 1 and 2, and the search stops at the first. An unknown name
    // leaves the selection at 1 and does not clear it.
    SelectPrtModel(view, QStringLiteral("qR5C"));
    EXPECT_EQ(view.selectedModel, 1);
    SelectPrtModel(view, QStringLiteral("nowhere"));
    EXPECT_EQ(view.selectedModel, 1);
    SelectPrtModel(view, QStringLiteral("qr5c"));
    EXPECT_EQ(view.selectedModel, 1) << "names compare with case";

    // An existing selection wins, so index 1 stays although "qM5C" is in the list. Only after the
    // selection is set to -1 does the same call move it to index 0.
    SelectPrtModelIfNone(view, QStringLiteral("qM5C"));
    EXPECT_EQ(view.selectedModel, 1);
    view.selectedModel = -1;
    SelectPrtModelIfNone(view, QStringLiteral("qM5C"));
    EXPECT_EQ(view.selectedModel, 0);
    EXPECT_TRUE(view.calls.isEmpty()) << "selecting does not apply the model";
}

} // namespace

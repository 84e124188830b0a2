// Tests of the device object without a printer: model gate, command words, builders, CRC, waits, no printer object.
#include "printer/mdlDevPrt.h"

#include "core/checksums.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVarLists.h"

#include "core/debug_log.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

QByteArray quoted(const char* word) { return '"' + QByteArray(word) + '"'; }

}  // namespace

TEST(DevPrtModelGate, ChoosesNumberedFramesByGenerationModelAndAlternativeSet)
{
    struct Case {
        int generation;
        const char* model;
        int altCmdSet;
        bool numbered;
    };
    const Case cases[] = {
        // Generation 1 (V20) always goes by numbered frames.
        {1, "qM5C", 0, true},
        {1, "", 0, true},
        {1, "qR355", 0, true},
        // The key-only models and U570, whole names with their case.
        {2, "qR355 Plus", 0, true},
        {2, "qR5Y", 0, true},
        {2, "MV580", 0, true},
        {2, "U570", 0, true},
        {0, "MV580", 0, true},
        {2, "qR355", 0, false},
        {2, "mv580", 0, false},
        {2, "U57", 0, false},
        {2, "qR355 Plus ", 0, false},
        {2, "", 0, false},
        // The alternative command set takes every model, and only the value 1 counts.
        {2, "qM5C", 1, true},
        {0, "qM5C", 1, true},
        {2, "qM5C", 2, false},
        {2, "qM5C", -1, false},
        // Otherwise text commands.
        {2, "qM5C", 0, false},
        {0, "qM5C", 0, false},
        {3, "qM5C", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.generation << " '" << c.model << "' " << c.altCmdSet);
        EXPECT_EQ(NumberedValueRule(c.generation, QString::fromLatin1(c.model), c.altCmdSet), c.numbered);
    }
}

TEST(DevPrtWords, TheThirtyFourCommandWordsAreTheBytesSent)
{
    const TDevPrt dev;
    const std::vector<std::pair<const QByteArray*, QByteArray>> words = {
        {&dev.CmdPrefix, QByteArray::fromHex("1B1C2620563120")},
        {&dev.CmdEnd, QByteArray::fromHex("0D0A")},
        {&dev.CmdGetVal, "getval "},
        {&dev.CmdDo, "do "},
        {&dev.WordDfu, quoted("dfu")},
        {&dev.WordOta, quoted("ota")},
        {&dev.WordResetPrinter, quoted("reset_printer")},
        {&dev.WordFormatDisk, quoted("fs_fatfs_format_disk")},
        {&dev.WordBtEnterOta, quoted("bt_enter_ota")},
        {&dev.WordBtParaReset, quoted("bt_para_reset")},
        {&dev.WordFontDownloadQuick, quoted("font_download_quick")},
        {&dev.WordRfidCalibrate, quoted("rfid_calibrate")},
        {&dev.WordBtSwitch, quoted("bt_switch")},
        {&dev.WordBtSvcMask, quoted("bt_svcmask")},
        {&dev.WordBtGetVersion, quoted("bt_get_version")},
        {&dev.WordPrinter, quoted("printer")},
        {&dev.WordModel, quoted("model")},
        {&dev.WordPackLength, quoted("pack_length")},
        {&dev.WordPaperWidth, quoted("paper_width")},
        {&dev.WordEthernetSwitch, quoted("ethernet_switch")},
        {&dev.WordEthSwitch, quoted("eth_switch")},
        {&dev.WordWlanSwitch, quoted("wlan_switch")},
        {&dev.WordWlanKeyRequire, quoted("wlan_key_require")},
        {&dev.WordUseCapacity, quoted("use_capacity")},
        {&dev.WordV00, quoted("V00")},
        {&dev.WordV01, quoted("V01")},
        {&dev.WordV02, quoted("V02")},
        {&dev.WordV03, quoted("V03")},
        {&dev.WordV04, quoted("V04")},
        {&dev.WordDisplayLanguage, quoted("display_language")},
        {&dev.WordRfidWr, quoted("rfid_wr")},
        {&dev.WordRfidReadPower, quoted("rfid_read_power")},
        {&dev.WordRfidWritePower, quoted("rfid_write_power")},
        {&dev.WordRfidPosOffset, quoted("rfid_pos_offset")},
    };
    EXPECT_EQ(words.size(), 34u);
    for (const auto& [field, expected] : words)
        EXPECT_EQ(*field, expected) << expected.toStdString();
}

TEST(DevPrtWords, StartingStateAndPortDefaults)
{
    const TDevPrt dev;
    EXPECT_EQ(dev.PortName, QStringLiteral("USB"));
    EXPECT_EQ(dev.PrinterCreated, 0);
    EXPECT_EQ(TDevPrt::NoPrinterResult, -6);
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

TEST(DevPrtBuilders, OtaCommandAndPackLengthQuery)
{
    const TDevPrt dev;
    EXPECT_EQ(dev.BuildOtaCmd(), QByteArray::fromHex("1B1C2620563120") + "do \"ota\"\r\n");
    EXPECT_EQ(dev.BuildPackLengthQuery(), QByteArray::fromHex("1B1C2620563120") + "getval \"pack_length\"\r\n");
}

TEST(DevPrtBuilders, VariableNamesHaveAtLeastTwoDigitsInQuotes)
{
    const TDevPrt dev;
    const struct {
        int n;
        const char* name;
    } cases[] = {{0, "\"V00\""}, {1, "\"V01\""}, {7, "\"V07\""},   {9, "\"V09\""},
                 {25, "\"V25\""}, {42, "\"V42\""}, {100, "\"V100\""}};
    for (const auto& c : cases)
        EXPECT_EQ(dev.GetVarName(c.n), QByteArray(c.name)) << c.n;
}

TEST(DevPrtCrc, TableIsTheSharedConstantAndCrcIsTheStandardOne)
{
    const TDevPrt dev;
    EXPECT_EQ(dev.CrcTable, CrcTable);
    EXPECT_EQ(dev.CrcTable[1], 0x77073096u);

    EXPECT_EQ(dev.Crc32(0, "abc", 3), 0x352441C2u);
    EXPECT_EQ(dev.Crc32(0, "123456789", 9), 0xCBF43926u);
    // Continued: the result of one call is the start of the next.
    EXPECT_EQ(dev.Crc32(dev.Crc32(0, "ab", 2), "c", 1), 0x352441C2u);
    EXPECT_EQ(dev.Crc32(dev.Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
    // Not the register-0 variant of the framed packets.
    EXPECT_NE(dev.Crc32(0, "abc", 3), *Crc32(QByteArrayView("abc"), 0, 3));
    // Below one byte nothing is read.
    EXPECT_EQ(dev.Crc32(0x12345678u, nullptr, 0), 0x12345678u);
}

TEST(DevPrtWaits, WaitAfterAWriteFollowsThePortNameAndTag)
{
    struct Case {
        const char* port;
        const char* tag;
        int ms;
    };
    const Case cases[] = {
        {"NET,192.168.0.33,9100", "", 250}, {"NET,192.168.0.33", "DL", 250}, {"LPT1", "", 300},
        {"LPT2", "DL", 300},                {"USB", "DL", 20},               {"USB", "", 50},
        {"COM3,9600,n,8,1,n", "", 50},      {"COM,BAUDRATE_9600", "DL", 20}, {"net,127.0.0.1", "", 50},
        {"USB", "dl", 50},
    };
    core::setWaitScale(0);
    std::vector<std::uint32_t> waits;
    core::setWaitRecorder([&](std::uint32_t ms) { waits.push_back(ms); });
    TDevPrt dev;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.port << " / " << c.tag);
        waits.clear();
        dev.PortName = QString::fromLatin1(c.port);
        EXPECT_EQ(dev.WaitReplyDelay(QString::fromLatin1(c.tag)), c.ms);
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0], static_cast<std::uint32_t>(c.ms));
    }
    core::setWaitRecorder({});
    core::setWaitScale(1);
}

class DevPrtWithoutPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        core::setWaitScale(0);
        core::setDialogService(&boxes);
        if (EscPrinterHandle.load() != nullptr)
            EscDestroyPrinter();
        MsgTitleError = QStringLiteral("Error");
        ErrOpenPortText = QStringLiteral("Open port failed");
    }
    void TearDown() override
    {
        core::setDialogService(nullptr);
        core::setWaitScale(1);
        ResetGlobals();
    }
    core::RecordingDialogService boxes;
};

TEST_F(DevPrtWithoutPrinter, OpenGivesMinusSixAndShowsTheOpenErrorOnlyWhenAsked)
{
    TDevPrt dev;
    EXPECT_EQ(dev.PrinterHandle(), nullptr);
    EXPECT_EQ(dev.SdkPortOpen(QStringLiteral("USB")), -6);

    QString error;
    EXPECT_EQ(dev.OpenPortGetError(error, false), 0);
    EXPECT_EQ(dev.LastResult, -6);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Open port failed:-6")));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    EXPECT_FALSE(dev.OpenPort(true));
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, core::BoxKind::Error);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(shown[0].text, error);
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

TEST_F(DevPrtWithoutPrinter, NothingReportsSuccessWhenThePortCannotOpen)
{
    TDevPrt dev;
    QString text = QStringLiteral("stale");
    EXPECT_EQ(dev.GetBtSwitch(true, text), -1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(dev.GetPaperWidth(true, text), -1);
    EXPECT_EQ(dev.SetBtSwitch(true, QStringLiteral("on")), 0);
    EXPECT_EQ(dev.SetBtSvcMask(true, QStringLiteral("ABCD")), 0);
    EXPECT_EQ(dev.ResetPrinter(true), 0);
    EXPECT_EQ(dev.BtEnterOta(true), 0);
    // Without opening: the write itself fails.
    EXPECT_FALSE(dev.DoCmd(dev.WordResetPrinter, false));
    EXPECT_NE(dev.LastResult, 0);
    EXPECT_EQ(dev.SetVal(dev.WordBtSvcMask, QStringLiteral("ABCD")), -1);
    int count = -1;
    EXPECT_FALSE(dev.GetVal(dev.WordBtSwitch, text, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

TEST_F(DevPrtWithoutPrinter, TracedWriteLogsOneLineOnlyInDebugMode)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(tmp.path()));
    setDebugLogClock([] { return QDateTime(QDate(2024, 6, 7), QTime(8, 9, 10, 11)); });
    const QString logFile = DebugModeBaseDir() + QStringLiteral("Log/DebugLog/logfile20240607.log");
    auto lines = [&] {
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };

    TDevPrt dev;
    DebugModeAsked = 1;
    DebugModeChosen = 0;
    EXPECT_FALSE(dev.DoDfu(true));  // no printer object: the write fails, but is traced in debug mode only
    EXPECT_TRUE(lines().isEmpty());

    DebugModeChosen = 1;
    EXPECT_FALSE(dev.DoCmd(dev.WordDfu, false));
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_FALSE(dev.DoDfu(true));
    const QStringList logged = lines();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], QStringLiteral("2024-06-07 08:09:10.011:  Action:下发请求指令 ([...]请求指令):,Res:%1,Data:"
                                        ",0:1B,1:1C,2:26,3:20,4:56,5:31,6:20,7:64,8:6F,9:20,10:22,11:64,12:66,13:75,"
                                        "14:22,15:0D,16:0A")
                             .arg(dev.LastResult));

    setDebugLogClock({});
    qputenv("HOME", savedHome);
}

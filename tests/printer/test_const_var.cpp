// Tests of the command value words, the on/off mapping and the full-read state record.
#include "printer/mdlConstVar.h"
#include "printer/mdlDevData.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct TextWord {
    const char* field;
    const QString TConstVar::*member;
    const char* expected;
};

// Every text field with its exact spelling, in declaration order.
const TextWord kTextWords[] = {
    {"SwitchOn", &TConstVar::SwitchOn, "on"},
    {"SwitchOff", &TConstVar::SwitchOff, "off"},
    {"PrintModeTear", &TConstVar::PrintModeTear, "tear"},
    {"PrintModePeel", &TConstVar::PrintModePeel, "peel"},
    {"PrintModeCutter", &TConstVar::PrintModeCutter, "cutter"},
    {"PrintModeRollCutter", &TConstVar::PrintModeRollCutter, "roll_cutter"},
    {"PrintModeNone", &TConstVar::PrintModeNone, "none"},
    {"PrintModeRecycle", &TConstVar::PrintModeRecycle, "recycle"},
    {"EthSwitchOn", &TConstVar::EthSwitchOn, "on"},
    {"EthSwitchOff", &TConstVar::EthSwitchOff, "off"},
    {"EthSwitchCmdOn", &TConstVar::EthSwitchCmdOn, "on"},
    {"EthSwitchCmdOff", &TConstVar::EthSwitchCmdOff, "off"},
    {"WlanSwitchOn", &TConstVar::WlanSwitchOn, "on"},
    {"WlanSwitchOff", &TConstVar::WlanSwitchOff, "off"},
    {"WlanModeSta", &TConstVar::WlanModeSta, "STA"},
    {"WlanModeAp", &TConstVar::WlanModeAp, "AP"},
    {"WlanKeyRequiredYes", &TConstVar::WlanKeyRequiredYes, "YES"},
    {"WlanKeyRequiredNo", &TConstVar::WlanKeyRequiredNo, "NO"},
    {"BtSwitchOn", &TConstVar::BtSwitchOn, "on"},
    {"BtSwitchOff", &TConstVar::BtSwitchOff, "off"},
    {"DisplayLangChinese", &TConstVar::DisplayLangChinese, "7"},
    {"DisplayLangEnglish", &TConstVar::DisplayLangEnglish, "0"},
    {"DisplayLangFrench", &TConstVar::DisplayLangFrench, "3"},
    {"FwVerCheckOnRunOn", &TConstVar::FwVerCheckOnRunOn, "1"},
    {"FwVerCheckOnRunOff", &TConstVar::FwVerCheckOnRunOff, "0"},
    {"FwVerCheckOnSelectOn", &TConstVar::FwVerCheckOnSelectOn, "1"},
    {"FwVerCheckOnSelectOff", &TConstVar::FwVerCheckOnSelectOff, "0"},
};

class ConstVarSingleton : public ::testing::Test {
protected:
    void SetUp() override { FreeConstVar(); }
    void TearDown() override { FreeConstVar(); }
};

}  // namespace

TEST(ConstVarWords, EveryTextFieldIsSpeltExactlyWithItsCase)
{
    const TConstVar words;
    for (const TextWord& w : kTextWords)
        EXPECT_EQ(words.*(w.member), QString::fromLatin1(w.expected)) << w.field;
}

TEST(ConstVarWords, IntegerCodesHaveTheirValues)
{
    struct Code {
        const char* field;
        std::int32_t value;
        std::int32_t expected;
    };
    const Code codes[] = {
        {"ReadStateNone", TConstVar::ReadStateNone, 0},
        {"ReadStateOk", TConstVar::ReadStateOk, 1},
        {"ReadStateFailed", TConstVar::ReadStateFailed, 2},
        {"MatchIgnoreCase", TConstVar::MatchIgnoreCase, 1},
        {"MatchExact", TConstVar::MatchExact, 0},
        {"OpenResultNone", TConstVar::OpenResultNone, 0},
        {"OpenResultOpened", TConstVar::OpenResultOpened, 1},
        {"OpenResultFailed", TConstVar::OpenResultFailed, 2},
        {"OpenResultAlreadyOpen", TConstVar::OpenResultAlreadyOpen, 3},
        {"CloseResultNone", TConstVar::CloseResultNone, 0},
        {"CloseResultClosed", TConstVar::CloseResultClosed, 1},
        {"CloseResultFailed", TConstVar::CloseResultFailed, 2},
        {"CloseResultNotOpen", TConstVar::CloseResultNotOpen, 3},
    };
    for (const Code& c : codes)
        EXPECT_EQ(c.value, c.expected) << c.field;
}

TEST(ConstVarWords, FirmwareFrameModesAreDistinct)
{
    EXPECT_NE(TConstVar::FwFrameModeIdle, TConstVar::FwFrameModeUpgrade);
    EXPECT_NE(TConstVar::FwFrameModeIdle, TConstVar::FwFrameModeDownload);
    EXPECT_NE(TConstVar::FwFrameModeUpgrade, TConstVar::FwFrameModeDownload);
}

TEST(ConstVarWords, MapOnOffMapsOnlyTheExactListValues)
{
    const TConstVar words;
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"on", "on"}, {"off", "off"}, {"ON", "ON"}, {"Off", "Off"}, {" on", " on"}, {"", ""}, {"1", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words.MapOnOff(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST_F(ConstVarSingleton, CreateMakesOneObjectAndFreeEmptiesTheGlobal)
{
    EXPECT_EQ(ConstVar, nullptr);
    CreateConstVar();
    ASSERT_NE(ConstVar, nullptr);
    const TConstVar* first = ConstVar;
    CreateConstVar();
    EXPECT_EQ(ConstVar, first);
    EXPECT_EQ(ConstVar->WlanModeSta, QStringLiteral("STA"));
    FreeConstVar();
    EXPECT_EQ(ConstVar, nullptr);
    FreeConstVar();  // nothing to free: no effect
    EXPECT_EQ(ConstVar, nullptr);
}

TEST(DevData, ResetRestoresTheStartingState)
{
    TDevData data;
    EXPECT_EQ(data.PaperWidthReadState, TConstVar::ReadStateNone);
    EXPECT_EQ(data.OtherReadState, TConstVar::ReadStateNone);
    EXPECT_TRUE(data.Text.isEmpty());
    EXPECT_EQ(data.VersionText, QStringLiteral("1.0.0.0"));

    data.PaperWidthReadState = TConstVar::ReadStateFailed;
    data.OtherReadState = TConstVar::ReadStateOk;
    data.Text = QStringLiteral("80");
    data.VersionText = QStringLiteral("2.0");
    data.Reset();
    EXPECT_EQ(data.PaperWidthReadState, TConstVar::ReadStateNone);
    EXPECT_NE(data.PaperWidthReadState, TConstVar::ReadStateFailed);
    EXPECT_EQ(data.OtherReadState, TConstVar::ReadStateNone);
    EXPECT_TRUE(data.Text.isEmpty());
    EXPECT_EQ(data.VersionText, QStringLiteral("1.0.0.0"));
}

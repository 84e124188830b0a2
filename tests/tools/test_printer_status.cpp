// Tests of the printer status decoding, the status query, the information read and the serial-number write.
#include "tools_sim_fixture.h"

#include "sim_service_tools.h"
#include "tools/printer_status.h"

#include <gtest/gtest.h>

namespace
{

// ---- Decoding -------------------------------------------------------------------------------------------

struct DecodeCase {
    // Names the case in failure output and in the test's own name, so it must be unique in its
    // table and hold only letters and digits.
    const char* name;
    StatusBranch branch;
    QByteArray reply;
    QStringList shown;  // keys shown, in order
    // Defaults to false, so only the rows with one or two reply bytes have to give it.
    bool readError = false;
};

// GoogleTest finds this by argument lookup and prints the case name; otherwise it would dump the
// fields or raw memory of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// The lists are compared element by element, so the order here is the expected order of display,
// not just the membership. A condition shows when its bit is 0, which is why an all-zero reply
// yields every key of the branch.
const QStringList kAllV20 = {
    "PState1", "PState3", "Lang_PState_Printing", "PState5", "PState6", "PState7",
    "Lang_PState_LabelCalibrating", "PState9", "Lang_PState_MemoryWriteError", "Lang_PState_LabelSeizing",
    "PState13", "Lang_PState_RibbonNearEnd", "Lang_PState_PaperNearEnd", "PState16"};
const QStringList kAllV10Standard = {"PState1", "PState3", "PState5", "PState6", "PState7", "PState9", "PState13",
                                     "PState16"};
// The standard list plus the Wi-Fi key, which comes just before PState16. This one key is the
// whole difference between the two V10 branches in the tables below.
const QStringList kAllV10Variant = {"PState1", "PState3", "PState5", "PState6", "PState7", "PState9", "PState13",
                                    "Lang_PState_WifiUnLink", "PState16"};

// Takes int values because 0xFF in a braced list of char would be a narrowing error where char is
// signed. Zero bytes are kept, which a plain string literal would cut at the first one.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

class StatusDecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Checks the error flag as well as the keys: an empty key list alone could mean a short reply or
// no reply.
TEST_P(StatusDecodeTable, ShowsTheConditionsOfItsBranch)
{
    const DecodeCase& c = GetParam();
    const StatusDecoding d = DecodePrinterStatus(c.branch, c.reply);
    EXPECT_EQ(d.readError, c.readError);
    EXPECT_EQ(d.shownKeys(), c.shown);
}

// Bits count from 0 at the low end and bytes from 0. 0xBF is 1011 1111, so bit 6 of byte 1 is
// clear: ribbon on V20, Wi-Fi on the variant, ignored on the standard branch. In
// UnlistedBitsAreIgnored, 0xFA clears bits 0 and 2, 0xFB clears bit 2 and 0x01 clears bits 1 to 7;
// none of them shows, which leaves 14 bits for the 14 V20 keys. Three bytes are enough, one or two
// are a read error, and an empty reply is neither ready nor an error.
INSTANTIATE_TEST_SUITE_P(
    Branches, StatusDecodeTable,
    ::testing::Values(
        DecodeCase{"ReadyV20", StatusBranch::V20, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {"PState0"}},
        DecodeCase{"ReadyV10Standard", StatusBranch::V10Standard, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {"PState0"}},
        DecodeCase{"ReadyV10Variant", StatusBranch::V10Variant, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {"PState0"}},
        DecodeCase{"AllZeroV20ListsFourteen", StatusBranch::V20, bytes({0, 0, 0, 0, 0}), kAllV20},
        DecodeCase{"AllZeroV10StandardListsEight", StatusBranch::V10Standard, bytes({0, 0, 0, 0, 0}), kAllV10Standard},
        DecodeCase{"AllZeroV10VariantListsNine", StatusBranch::V10Variant, bytes({0, 0, 0, 0, 0}), kAllV10Variant},
        DecodeCase{"Byte1Bit6OnV20IsRibbonNearEnd", StatusBranch::V20, bytes({0xFF, 0xBF, 0xFF, 0xFF, 0xFF}),
                   {"Lang_PState_RibbonNearEnd"}},
        DecodeCase{"Byte1Bit6OnV10StandardIsNotRead", StatusBranch::V10Standard, bytes({0xFF, 0xBF, 0xFF, 0xFF, 0xFF}),
                   {"PState0"}},
        DecodeCase{"Byte1Bit6OnV10VariantIsWifi", StatusBranch::V10Variant, bytes({0xFF, 0xBF, 0xFF, 0xFF, 0xFF}),
                   {"Lang_PState_WifiUnLink"}},
        DecodeCase{"PrintingOnlyOnV20", StatusBranch::V10Standard, bytes({0xEF, 0xFF, 0xFF, 0xFF, 0xFF}), {"PState0"}},
        DecodeCase{"UnlistedBitsAreIgnored", StatusBranch::V20, bytes({0xFA, 0xFB, 0x01, 0x00, 0x00}), {"PState0"}},
        DecodeCase{"Bytes3And4AreNotRead", StatusBranch::V20, bytes({0xFF, 0xFF, 0xFF}), {"PState0"}},
        DecodeCase{"HeadOpenAndBufferFull", StatusBranch::V10Standard, bytes({0xFD, 0xFF, 0xFE, 0xFF, 0xFF}),
                   {"PState1", "PState16"}},
        DecodeCase{"OneByteIsAReadError", StatusBranch::V20, bytes({0xFF}), {}, true},
        DecodeCase{"TwoBytesIsAReadError", StatusBranch::V10Variant, bytes({0xFF, 0xFF}), {}, true},
        DecodeCase{"NothingShowsNothing", StatusBranch::V20, QByteArray(), {}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(StatusText, JoinsTheLinesWithoutAFinalLineBreak)
{
    const StatusDecoding d = DecodePrinterStatus(StatusBranch::V20, QByteArray(5, '\0'));
    // The identity function stands in for the translation, so the text holds the keys themselves
    // and the test depends on no language file.
    const QString text = StatusText(d, [](const QString& k) { return k; });
    // All zero bytes give 14 lines on V20, and 14 lines joined have 13 breaks; a break after the
    // last line would make it 14.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 13);
    EXPECT_TRUE(text.endsWith(QStringLiteral("PState16")));
}

TEST(StatusBranchOf, TellsTheThreeBranchesApart)
{
    ServiceContext c;
    // Answers no to every feature, so the first three checks depend on the generation and the
    // model alone.
    c.in.feature = [](const QString&) { return false; };
    c.in.model = QStringLiteral("qM5C");
    c.in.generation = 1;
    EXPECT_EQ(StatusBranchOf(c), StatusBranch::V20);
    // Only the generation changes here, so the same model moves from V20 to the standard branch.
    c.in.generation = 2;
    EXPECT_EQ(StatusBranchOf(c), StatusBranch::V10Standard);
    // This model selects the variant by itself, with no feature set.
    c.in.model = QStringLiteral("qR5Y");
    EXPECT_EQ(StatusBranchOf(c), StatusBranch::V10Variant);
    c.in.model = QStringLiteral("qM3N");
    // The second way into the variant: a model that is otherwise standard, with this feature on.
    // StandardBranchDoesNotReadBit6OfByte1 below runs the same model without it.
    c.in.feature = [](const QString& id) { return id == QLatin1String("FTNNo_ZdzccdType1"); };
    EXPECT_EQ(StatusBranchOf(c), StatusBranch::V10Variant);
}

// ---- Printed length ---------------------------------------------------------------------------------------

struct MileageCase {
    const char* name;
    int generation;
    const char* unit;
    // The counter as the printer sends it, still text, so the table can hold malformed and
    // negative values.
    const char* counter;
    // No value means that the counter gives no length, which differs from a length of "0.00".
    std::optional<QString> shown;
};
void PrintTo(const MileageCase& c, std::ostream* os) { *os << c.name; }
class MileageTable : public ::testing::TestWithParam<MileageCase> {};

TEST_P(MileageTable, FormatsMetres)
{
    const MileageCase& c = GetParam();
    EXPECT_EQ(FormatMileage(c.generation, QLatin1String(c.unit), QLatin1String(c.counter)), c.shown);
}

// On V20 the counter is in thousandths of a metre: 123456 gives 123.456, shown as 123.46. With
// Inch it is also divided by 25.4: 123456 / 25.4 / 1000 is about 4.860. On V10 1000 gives 1000 *
// 25.4 / 1000 = 25.40. Minus zero must lose its sign, or the page would show "-0.00".
INSTANTIATE_TEST_SUITE_P(
    Cases, MileageTable,
    ::testing::Values(MileageCase{"V20Millimetres", 1, "mm", "123456", QStringLiteral("123.46")},
                      MileageCase{"V20InchRoundsFirst", 1, "Inch", "123456", QStringLiteral("4.86")},
                      MileageCase{"V20InchHalfToEven", 1, "Inch", "63.5", QStringLiteral("0.00")},
                      MileageCase{"V10", 2, "mm", "1000", QStringLiteral("25.40")},
                      MileageCase{"NotANumber", 2, "mm", "abc", std::nullopt},
                      // A printed length is never below zero: a negative counter is no length.
                      MileageCase{"V20NegativeCounterIsNoLength", 1, "mm", "-4", std::nullopt},
                      MileageCase{"V20InchNegativeCounterIsNoLength", 1, "Inch", "-4", std::nullopt},
                      MileageCase{"V10NegativeCounterIsNoLength", 2, "mm", "-4", std::nullopt},
                      MileageCase{"MinusZeroIsZero", 1, "mm", "-0", QStringLiteral("0.00")},
                      MileageCase{"V10MinusZeroIsZero", 2, "mm", "-0.0", QStringLiteral("0.00")},
                      MileageCase{"Empty", 1, "mm", "", std::nullopt}),
    [](const ::testing::TestParamInfo<MileageCase>& info) { return std::string(info.param.name); });

// ---- Status query against the simulator -------------------------------------------------------------------

class StatusV20Sim : public ToolsSimTest {
protected:
    // Model and generation match the V20 case of the branch test above.
    StatusV20Sim() : ToolsSimTest("qM5C", 1) {}
};
class StatusV10Sim : public ToolsSimTest {
protected:
    StatusV10Sim() : ToolsSimTest("qM3N", 2) {}
};

TEST_F(StatusV20Sim, AsksFiveBytesAndListsTheConditions)
{
    // The reply is built from named conditions by the simulator, so the test does not repeat the
    // bit positions.
    printer.setWord("printer_status",
                    sim::statusBytes({sim::PrinterCondition::HeadOpen, sim::PrinterCondition::PaperNearEnd}));
    const StatusQueryResult r = QueryPrinterStatus(ctx(1), fixedGeneration(1));
    // Stops here on failure, since the count and the keys mean nothing unless the query was
    // carried out.
    ASSERT_EQ(r.outcome, ServiceOutcome::Done);
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.decoding.shownKeys(), QStringList({"PState1", "Lang_PState_PaperNearEnd"}));
    EXPECT_EQ(received(), cmd("getval \"printer_status\""));
    // The query opens the port by itself and must leave it closed, or the next operation would
    // find it held.
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// Ties two separate tables together: the simulator's encoding and the decoder's reading. A
// condition added to one side only, or a changed display order, fails here.
TEST_F(StatusV20Sim, EveryConditionTheSimulatorSetsIsListed)
{
    printer.setWord("printer_status", sim::statusBytes(sim::allPrinterConditions()));
    const StatusQueryResult r = QueryPrinterStatus(ctx(1), fixedGeneration(1));
    EXPECT_EQ(r.decoding.shownKeys(), kAllV20);
}

TEST_F(StatusV20Sim, AShortReplyIsAReadError)
{
    sim::Faults f;
    // Cuts the five-byte reply to two, one short of the three that the decoder needs. The
    // conditions set below must then stay hidden rather than be shown in part.
    f.shortReplyBytes = 2;
    printer.setFaults(f);
    printer.setWord("printer_status", sim::statusBytes(sim::allPrinterConditions()));
    const StatusQueryResult r = QueryPrinterStatus(ctx(1), fixedGeneration(1));
    EXPECT_EQ(r.count, 2);
    EXPECT_TRUE(r.decoding.readError);
    EXPECT_TRUE(r.decoding.shownKeys().isEmpty());
}

TEST_F(StatusV20Sim, ASilentPrinterShowsNothing)
{
    sim::Faults f;
    f.silent = true;
    printer.setFaults(f);
    const StatusQueryResult r = QueryPrinterStatus(ctx(1), fixedGeneration(1));
    // Silence does not make the query fail: the outcome is still Done, and a caller has to look at
    // the replied flag to tell it from an answer.
    EXPECT_EQ(r.outcome, ServiceOutcome::Done);
    // Accepts zero or a negative count, as either one means that no byte was read.
    EXPECT_LE(r.count, 0);
    EXPECT_FALSE(r.decoding.replied);
    EXPECT_TRUE(StatusText(r.decoding, core::langText).isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(StatusV20Sim, NoGenerationSendsNothingAndCloses)
{
    // Generation 0 stands for a printer whose generation could not be told. Without it the query
    // has no branch to decode by, so it must give up before sending and still close the port.
    const StatusQueryResult r = QueryPrinterStatus(ctx(1), fixedGeneration(0));
    EXPECT_EQ(r.outcome, ServiceOutcome::NoGeneration);
    EXPECT_TRUE(printer.commands().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(StatusV20Sim, APortThatDoesNotOpenSendsNothing)
{
    // Points the port away from the simulator, so the failure comes from opening and not from a
    // reply.
    PortSetting = QStringLiteral("NET,127.0.0.1,1");
    const StatusQueryResult r = QueryPrinterStatus(ctx(1), fixedGeneration(1));
    EXPECT_EQ(r.outcome, ServiceOutcome::PortFailed);
    // Must hold before the next line, which takes the first element of the list.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().kind, core::BoxKind::Error);
}

TEST_F(StatusV10Sim, StandardBranchDoesNotReadBit6OfByte1)
{
    // The bit really is cleared in the reply, so PState0 below shows that the branch ignores it
    // and not that it was absent.
    printer.setWord("printer_status", sim::statusBytes({sim::PrinterCondition::RibbonNearEndOrWifi}));
    const StatusQueryResult r = QueryPrinterStatus(ctx(2), fixedGeneration(2));
    EXPECT_EQ(r.decoding.shownKeys(), QStringList({"PState0"}));
    EXPECT_EQ(received(), cmd("getval \"printer_status\""));
}

TEST_F(StatusV10Sim, VariantBranchReadsWifi)
{
    printer.setWord("printer_status", sim::statusBytes({sim::PrinterCondition::RibbonNearEndOrWifi}));
    // Same reply and model as the test above; the feature alone turns the ignored bit into the
    // Wi-Fi condition.
    const StatusQueryResult r = QueryPrinterStatus(ctx(2, {"FTNNo_ZdzccdType1"}), fixedGeneration(2));
    EXPECT_EQ(r.decoding.shownKeys(), QStringList({"Lang_PState_WifiUnLink"}));
}

// ---- Information read ---------------------------------------------------------------------------------------

TEST_F(StatusV20Sim, ReadsTheInformationOfAV20Printer)
{
    printer.setWord("get_counter heat", "123456");
    // The cut count is asked only where this feature is on; the V10 test below leaves it off and
    // sees no request.
    const PrinterInfoResult r = QueryPrinterInfo(ctx(1, {"FTNNo_CutTimes"}), fixedGeneration(1));
    ASSERT_EQ(r.outcome, ServiceOutcome::Done);
    EXPECT_EQ(r.reading.version.value, QStringLiteral("V20.1.00"));
    EXPECT_EQ(r.reading.serialNo.value, QStringLiteral("SIM0000001"));
    EXPECT_EQ(r.reading.cutTimes.value, QStringLiteral("12"));
    EXPECT_EQ(r.reading.mileage.value, QStringLiteral("123.46"));
    // Text commands and numbered key reads are logged as different kinds, so they are parted here:
    // the texts are compared in order, and any other unit must be key 1.
    QList<QByteArray> text;
    for (const sim::LoggedUnit& u : printer.commands()) {
        if (u.unit.kind == sim::UnitKind::Text)
            text << u.unit.raw;
        else
            EXPECT_EQ(u.unit.keyId, 1) << "the serial number is the only numbered read";
    }
    EXPECT_EQ(text, QList<QByteArray>({cmd("getval \"printer_version\""), cmd("getval \"get_counter cut\""),
                                       cmd("getval \"get_counter heat\"")}));
}

TEST_F(StatusV10Sim, ReadsTheInformationOfAV10Printer)
{
    printer.setWord("mileage", "1000");
    const PrinterInfoResult r = QueryPrinterInfo(ctx(2), fixedGeneration(2));
    EXPECT_EQ(r.reading.version.value, QStringLiteral("1.00"));
    EXPECT_EQ(r.reading.serialNo.value, QStringLiteral("SIM0000001"));
    // Not asked is a different state from missing: the field does not apply, and no value was
    // expected.
    EXPECT_FALSE(r.reading.cutTimes.asked);
    EXPECT_EQ(r.reading.mileage.value, QStringLiteral("25.40"));
    // V10 reads the serial number by name as text, where V20 reads it by key number.
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd("getval \"version\""), cmd("getval \"serial_no\""),
                                                 cmd("getval \"mileage\"")}));
}

TEST_F(StatusV10Sim, FieldsAfterTheFirstMissingValueAreMarkedMissing)
{
    printer.setWord("serial_no", QByteArray());  // the printer says nothing
    // The feature is on so that the cut count counts as wanted. It must then be marked missing
    // after the silent serial number, while the version read before it keeps its value.
    const PrinterInfoResult r = QueryPrinterInfo(ctx(2, {"FTNNo_CutTimes"}), fixedGeneration(2));
    EXPECT_EQ(r.reading.version.value, QStringLiteral("1.00"));
    EXPECT_TRUE(r.reading.serialNo.missing());
    EXPECT_TRUE(r.reading.cutTimes.missing());
    EXPECT_TRUE(r.reading.mileage.missing());
    EXPECT_FALSE(r.reading.version.missing());
}

// ---- Serial number write -----------------------------------------------------------------------------------

TEST_F(StatusV10Sim, WritesTheSerialNumberUntrimmedThenResets)
{
    const SerialWriteResult r = WriteSerialNo(ctx(2), QStringLiteral(" AB12 "), fixedGeneration(2));
    EXPECT_TRUE(r.written);
    // The blanks stay inside the quotes on V10, unlike the V20 key write below, which trims. The
    // reset must follow the write.
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd("setval \"serial_no\" \" AB12 \""), cmd("do \"reset_printer\"")}));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

// Nothing but blanks is treated as no input: skipped is set, and neither a write nor a reset
// reaches the printer.
TEST_F(StatusV10Sim, BlanksOnlySendNothing)
{
    const SerialWriteResult r = WriteSerialNo(ctx(2), QStringLiteral("   "), fixedGeneration(2));
    EXPECT_TRUE(r.skipped);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(printer.commands().isEmpty());
}

TEST_F(StatusV10Sim, ARefusedSerialNumberIsNotASuccessAndDoesNotReset)
{
    // The quote would end the quoted argument of the setval command early, so the value is refused
    // before anything is sent and the failed step is named.
    const SerialWriteResult r = WriteSerialNo(ctx(2), QStringLiteral("AB\"12"), fixedGeneration(2));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.failedStep, QStringLiteral("serial_no"));
    EXPECT_TRUE(printer.commands().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(StatusV20Sim, FactoryModeUnlocksWritesTheKeySavesAndResets)
{
    ServiceContext c = ctx(1);
    // Zone 0 is the factory mode of this test; the key write below must carry the same zone.
    c.paramZone = 0;
    const SerialWriteResult r = WriteSerialNo(c, QStringLiteral(" SN-42 "), fixedGeneration(1));
    EXPECT_TRUE(r.written);
    const QList<sim::LoggedUnit> units = printer.commands();
    // Guards the indexing below. The order matters: unlock before the write, save after it, and
    // reset last.
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(units[0].unit.raw, cmd("do \"unlock_para\""));
    EXPECT_EQ(units[1].unit.verb, "setkey");
    EXPECT_EQ(units[1].unit.keyId, 1);
    EXPECT_EQ(units[1].unit.zone, 0);
    // The key value has a fixed length of 32 bytes: the 5 characters left after trimming, then 27
    // zero bytes.
    EXPECT_EQ(units[1].unit.value, QByteArray("SN-42") + QByteArray(27, '\0'));
    EXPECT_EQ(units[2].unit.raw, cmd("do \"save_param_zone\""));
    EXPECT_EQ(units[3].unit.raw, cmd("do \"reset_printer\""));
}

TEST_F(StatusV20Sim, ASerialNumberTooLongForTheKeyIsRefused)
{
    // One character more than the 32 bytes of the key. It must be refused rather than cut, since a
    // cut number would be a wrong one.
    const SerialWriteResult r = WriteSerialNo(ctx(1), QString(33, QLatin1Char('9')), fixedGeneration(1));
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.failedStep, QStringLiteral("KeySerialNo"));
    // Other commands may have gone out before the refusal, so the log is not required to be empty;
    // it must just hold no reset.
    for (const sim::LoggedUnit& u : printer.commands())
        EXPECT_NE(u.unit.raw, cmd("do \"reset_printer\""));
}

}  // namespace

// Basic settings page without a printer: the row table, the read plan, reply mapping and the write plan.
#include "test_basic_page_fixture.h"

#include "printer/PrinterNumKey_CMD_Key.h"

#include <QSet>

#include <atomic>

namespace
{

using namespace basic_page_test;

// Turns a frame into upper-case hex pairs with spaces, such as 1B 1C 26, for the failure messages
// of the frame test.
std::string dump(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// The write plan as readable lines: "setval word value" or "setkey id value".
QStringList planLines(const BasicWritePlan& plan)
{
    // Keeps the order of the steps, so a comparison also checks the sending order. It shows the
    // value of a step but not its zone, which only the frames contain.
    QStringList out;
    for (const BasicWriteStep& s : plan.steps) {
        // The word of a step carries its quotes, and substr cuts one character from each end, so
        // "ppl" becomes ppl. Numbered steps have no word and are shown by key and number.
        if (s.path == ParamPath::Text)
            out << QStringLiteral("setval %1 %2").arg(q(s.word.substr(1, s.word.size() - 2)), s.value);
        else
            out << QStringLiteral("setkey %1 %2").arg(s.key).arg(s.number);
    }
    return out;
}

// Names the refused rows by their control, in the order the plan refused them. A row that was
// skipped without a refusal does not appear here.
QStringList refusedRows(const BasicWritePlan& plan)
{
    QStringList out;
    for (const BasicWriteRefusal& r : plan.refused)
        out << q(BasicRowDef(r.row).control);
    return out;
}

// The tests run without a window. stateFor gives the page state of a model, ScriptedPrinter
// answers from its maps and records what it was asked, and the results of PlanBasicRead,
// ReadBasicPage and PlanBasicWrite are compared with expected lists. Captions are the English
// ones, so the expected texts can be written out.
class BasicPageTest : public EnglishTextsTest
{
protected:

    // Values of a page as a read would leave them: every row valid with the given text (and index).
    static BasicPageValues shownValues(const BasicPageState& s, const QMap<BasicRow, QString>& texts)
    {
        // The index is looked up in the items of this state, and a text that is not among them
        // gets -1. The row is marked valid all the same, which lets the write tests hand in
        // unknown values. The raw text stays empty, and rows not in the map stay invalid.
        BasicPageValues v;
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            BasicRowValue& row = v[it.key()];
            row.text = it.value();
            row.index = int(s.ItemsOf(it.key()).indexOf(it.value()));
            row.valid = true;
        }
        return v;
    }
};

// ---- The row table ----

TEST_F(BasicPageTest, EveryCaptionKeyOfThePageIsInTheEnglishAndChineseLanguageFiles)
{
    // The language id names both the file and the section inside it. EXPECT does not stop the
    // loops, so one run reports every missing key with its file.
    for (const char* id : {"1033", "2052"}) {
        const platform::IniFile file(languageFile(id));
        QStringList keys{QStringLiteral("_Err_ReadData")};
        for (const ParamRow& row : kBasicPageRows)
            keys << CaptionKeyOf(row);
        for (const QString& key : keys)
            EXPECT_FALSE(file.readString(QLatin1String(id), key).isEmpty())
                << id << " lacks " << key.toStdString();
    }
}

TEST_F(BasicPageTest, RowsNameEachControlFlagWordAndFileKeyOnce)
{
    // A set drops duplicates, so each size equals the row count only if no two rows share a name.
    // A copied row with one field left unchanged makes exactly that set come out one short.
    QSet<QString> controls, flags, words, fileKeys;
    for (const ParamRow& row : kBasicPageRows) {
        controls << q(row.control);
        flags << q(row.flag);
        words << q(row.word);
        fileKeys << q(row.fileKey);
        EXPECT_GE(RwFlagIndexOf(row), 0) << row.flag;
        // The tick of a row is found through its flag, so the flag has to exist in kRwFlags and
        // belong to the basic page. Otherwise the row would follow another page's tick.
        EXPECT_EQ(kRwFlags[std::size_t(RwFlagIndexOf(row))].page, RwFlagPage::Basic) << row.flag;
    }
    EXPECT_EQ(controls.size(), kBasicRowCount);
    EXPECT_EQ(flags.size(), kBasicRowCount);
    EXPECT_EQ(words.size(), kBasicRowCount);
    EXPECT_EQ(fileKeys.size(), kBasicRowCount);
}

// ---- Read plan: gates, counting and paths ----

struct PlanCase {
    const char* name;
    const char* model;
    // For qM5C generation 1 gives numbered reads and 2 gives text reads. MV580 and U570 read their
    // value rows by number on generation 2 as well.
    int generation;
    // With 1 the value rows go by number even on generation 2, as the qH5N case shows.
    int altCmdSet;
    // Only the features named here hold; any other feature asked for counts as absent.
    QSet<QString> features;
    // Per row in read order: N read by number, T read by text, c counted but not read, - neither.
    const char* rows;
};

TEST_F(BasicPageTest, PlansEachRowWithItsGateCountAndPath)
{
    const QSet<QString> all = allRowFeatures();
    const QString hideTearOff = QLatin1String(FTNNo_TearOff_NotVisible);
    const QString noHeatAdj = QLatin1String(FTNNo_HeatAdj_SupportStyle__02_IsN);
    // Each string has 14 letters, one per row from the ribbon to the heat adjustment. In
    // TTTTTTTT-TTTcT the ninth row, the buzzer, is neither read nor counted, and the thirteenth,
    // reprint after error, is counted without being read. The heat adjustment goes by text even on
    // numbered printers, hence the T at the end of the first string.
    const PlanCase cases[] = {
        {"numbered printer, every feature", "qM5C", 1, 0, all, "NNNNNNNNNNNNNT"},
        {"text printer, no feature", "qM5C", 2, 0, {}, "TTTTTTTT-TTTcT"},
        {"tear-off hidden, no heat adjustment", "qM5C", 2, 0, {hideTearOff, noHeatAdj}, "TTT-TTTT-TTTcc"},
        {"key-only model reads the buzzer without the feature", "MV580", 2, 0, {}, "NNNNNNNNNNNNcT"},
        {"key-only model: reprint by text outside generation 1", "MV580", 2, 0, all, "NNNNNNNNNNNNTT"},
        {"AltCmdSet numbers every value row", "qH5N", 2, 1, all, "NNNNNNNNNNNNTT"},
        {"U570 numbers every value row", "U570", 2, 0, all, "NNNNNNNNNNNNTT"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BasicPageState s =
            stateFor(QString::fromLatin1(c.model), c.generation, c.features, c.altCmdSet);
        const std::vector<BasicReadStep> plan = PlanBasicRead(s);
        // The plan holds a step for each row, also for those it does not read, so the position in
        // the plan equals the row.
        ASSERT_EQ(plan.size(), std::size_t(kBasicRowCount));
        QString rows;
        for (const BasicReadStep& step : plan) {
            // At this point rows holds the letters of the earlier steps, so its length is the
            // position of the current one.
            EXPECT_EQ(int(step.row), int(rows.size())); // the read order is the order of the page
            // The counted mark is looked at only for rows that are not read.
            rows += !step.attempted
                        ? (step.counted ? QLatin1Char('c') : QLatin1Char('-'))
                        : (step.path == ParamPath::Numbered ? QLatin1Char('N') : QLatin1Char('T'));
        }
        EXPECT_EQ(rows, QLatin1String(c.rows));
    }
}

TEST_F(BasicPageTest, LeavesThePageOfTheTwoDyyModelsAlone)
{
    for (const char* model : {"DYY-11VK", "DYY-11VKC"}) {
        // Generation 1 and the full feature set would give other models a complete plan, so the
        // empty one comes from the model name alone.
        const BasicPageState s = stateFor(QString::fromLatin1(model), 1, allRowFeatures());
        EXPECT_TRUE(PlanBasicRead(s).empty());
        ScriptedPrinter printer;
        const BasicReadResult r = ReadBasicPage(s, BasicPageValues{}, printer);
        // No query may reach the printer, and a read without any steps still counts as a success.
        EXPECT_TRUE(printer.asked.isEmpty());
        EXPECT_EQ(r.itemsCounted, 0);
        EXPECT_TRUE(r.ok());
        BasicPageValues v;
        // A valid, ticked density would be written for other models. Here the model stops the
        // write just as it stops the read.
        v[BasicRow::Density] = {.text = "10", .index = -1, .raw = {}, .valid = true};
        EXPECT_TRUE(PlanBasicWrite(s, v, allTicked()).steps.empty());
    }
}

// ---- Reading: reply mapping ----

struct PrintModeCase {
    const char* name;
    const char* model;
    int generation;
    // A key missing from this map stands for a parameter that does not answer, which is how the
    // failing cases are built.
    QMap<std::uint16_t, std::uint32_t> keys;
    const char* captionKey; // expected caption; nullptr: the row fails
    QStringList asked;      // what the row asks, in order
};

TEST_F(BasicPageTest, ReadsThePrintModeTheWayEachModelKeepsIt)
{
    // Three ways to keep the mode. qM5C has a mode number and asks for the option only if the
    // number says cutter. MV580 has two flags, both always asked; the cutter wins when both are
    // set, and only then is the option asked. U570 has the mode number alone. For MV580 with 213 =
    // 1, 410 = 1 and 434 = 0 the result is the plain cutter, after three queries.
    const PrintModeCase cases[] = {
        {"newer model, cutter with the rotary option",
         "qM5C",
         1,
         {{KeyPrintMode, 1}, {KeyPrintModeOption, 1}},
         "Lang_All_00210167_14",
         {"getkey 256", "getkey 262"}},
        {"newer model, cutter without the option",
         "qM5C",
         1,
         {{KeyPrintMode, 1}, {KeyPrintModeOption, 0}},
         "cmbAction4",
         {"getkey 256", "getkey 262"}},
        {"newer model, tear: the option is not asked",
         "qM5C",
         1,
         {{KeyPrintMode, 2}, {KeyPrintModeOption, 1}},
         "cmbAction2",
         {"getkey 256"}},
        {"newer model, the option does not answer",
         "qM5C",
         1,
         {{KeyPrintMode, 1}},
         nullptr,
         {"getkey 256", "getkey 262"}},
        {"key-only model, both flags: cutter, then the option",
         "MV580",
         2,
         {{KeyCutterSwitchA, 1}, {KeyPeelOffSwitchA, 1}, {KeyPrintModeOptionA, 0}},
         "cmbAction4",
         {"getkey 213", "getkey 410", "getkey 434"}},
        {"key-only model, peel",
         "MV580",
         2,
         {{KeyCutterSwitchA, 0}, {KeyPeelOffSwitchA, 1}},
         "cmbAction3",
         {"getkey 213", "getkey 410"}},
        {"key-only model, neither flag: tear",
         "MV580",
         2,
         {{KeyCutterSwitchA, 0}, {KeyPeelOffSwitchA, 0}},
         "cmbAction2",
         {"getkey 213", "getkey 410"}},
        {"key-only model, the cutter's option does not answer",
         "MV580",
         2,
         {{KeyCutterSwitchA, 1}, {KeyPeelOffSwitchA, 0}},
         nullptr,
         {"getkey 213", "getkey 410", "getkey 434"}},
        {"key-only model, a flag does not answer",
         "MV580",
         2,
         {{KeyPeelOffSwitchA, 1}},
         nullptr,
         {"getkey 213", "getkey 410"}},
        {"other numbered model: the print mode alone",
         "U570",
         2,
         {{KeyPrintMode, 3}},
         "cmbAction3",
         {"getkey 256"}},
        {"a mode outside the list", "U570", 2, {{KeyPrintMode, 9}}, nullptr, {"getkey 256"}},
    };
    for (const PrintModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BasicPageState s = stateFor(QString::fromLatin1(c.model), c.generation, {});
        ScriptedPrinter printer;
        printer.keys = c.keys;
        BasicPageValues shown;
        // A marker text, so that a failed row that keeps what it showed can be told from one that
        // was emptied.
        shown[BasicRow::ZPrintMode].text = QStringLiteral("before");
        const BasicReadResult r = ReadBasicPage(s, shown, printer);
        // The ribbon is asked first, the maximum length right after the print mode.
        ASSERT_GE(printer.asked.size(), c.asked.size() + 2);
        // Position 0 is the ribbon, so the print mode's queries start at 1. With two of them the
        // maximum length must be at position 3. Checking that position too shows that nothing
        // further was asked for the mode.
        EXPECT_EQ(printer.asked.mid(1, c.asked.size()), c.asked);
        EXPECT_EQ(printer.asked.at(c.asked.size() + 1), QStringLiteral("getkey %1").arg(KeyMaxLength));
        const BasicRowValue& v = r.values[BasicRow::ZPrintMode];
        if (c.captionKey == nullptr) {
            EXPECT_EQ(r.outcomeOf(BasicRow::ZPrintMode), RowOutcome::Failed);
            EXPECT_FALSE(v.valid);
            // A failure leaves the shown text but not the valid flag, so the old text stays
            // visible and is not written back.
            EXPECT_EQ(v.text, QStringLiteral("before"));
            EXPECT_TRUE(r.failedLines.contains(QStringLiteral("Print mode (read failed)\r\n")));
        } else {
            EXPECT_EQ(r.outcomeOf(BasicRow::ZPrintMode), RowOutcome::Read);
            EXPECT_TRUE(v.valid);
            EXPECT_EQ(v.text, core::langText(QLatin1String(c.captionKey)));
            // Text and index must point to the same item, since the write takes some rows by text
            // and others by index.
            EXPECT_EQ(v.index, s.ItemsOf(BasicRow::ZPrintMode).indexOf(v.text));
        }
    }
}

TEST_F(BasicPageTest, KeepsThePrintModeNumberAndOptionOfTheLastRead)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, {});
    ScriptedPrinter printer;
    printer.keys = {{KeyPrintMode, 1}, {KeyPrintModeOption, 1}};
    // Number and option are kept beside the caption, because cutter and rotary cutter share the
    // number 1 and differ only in the option.
    BasicReadResult first = ReadBasicPage(s, BasicPageValues{}, printer);
    EXPECT_EQ(first.printModeNumber, std::optional<std::uint8_t>(1));
    EXPECT_EQ(first.printModeOption, std::optional<std::uint8_t>(1));
    // A later read reporting tear shows tear although the option was 1 before.
    printer.keys[KeyPrintMode] = 2;
    const BasicReadResult second = ReadBasicPage(s, first.values, printer);
    EXPECT_EQ(second.printModeNumber, std::optional<std::uint8_t>(2));
    // The script still answers 1 for the option, so an empty value proves that it was not asked
    // and that the first read's value was not carried over.
    EXPECT_FALSE(second.printModeOption.has_value());
    EXPECT_EQ(second.values[BasicRow::ZPrintMode].text, core::langText(QStringLiteral("cmbAction2")));
}

// A text-path printer whose every word is answered as a fresh printer would.
ScriptedPrinter textPrinter()
{
    ScriptedPrinter p;
    const std::pair<const char*, const char*> words[] = {
        {"sw_ribbon", "on"},
        {"print_mode", "tear"},
        {"max_length", "800"},
        {"tear_off", "12"},
        {"sensor_select", "auto"},
        {"media_power_up", "feed"},
        {"head_close", "none"},
        {"ppl", "ZPL"},
        {"buzzer", "1"},
        {"speed", "3"},
        {"density", "8"},
        {"media_sensor", "gap"},
        {"reprint_after_error", "off"},
        {"heat_adj", "0"},
    };
    // Each reply holds its text and its length in bytes, 3 for "800". The tests then replace or
    // remove single words to make one row fail while the others still answer.
    for (const auto& [word, reply] : words)
        p.words.insert(QLatin1String(word), TextReply{QLatin1String(reply), int(qstrlen(reply))});
    return p;
}

TEST_F(BasicPageTest, ShowsEveryRowOfATextPrinterAndCountsEachStep)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, allRowFeatures());
    ScriptedPrinter printer = textPrinter();
    // Starts at 5 to show that the read adds to the counter and does not set it: 5 + 14 = 19 at
    // the end.
    std::atomic<std::int32_t> done{5};
    const BasicReadResult r = ReadBasicPage(s, BasicPageValues{}, printer, &done);
    EXPECT_TRUE(r.ok()) << r.failedLines.toStdString();
    EXPECT_EQ(r.itemsCounted, 14);
    EXPECT_EQ(done.load(), 5 + 14);
    // Most rows turn the reply into a caption. The length 800 is shown as 100, being divided by 8,
    // and the buzzer reply 1 is an index counted from 0, so it selects the second caption.
    EXPECT_EQ(shownTexts(r.values),
              (QStringList{"cmbRibbon=ON", "cmbZPrintMode=Tear off", "txtMaxiMumLen=100", "txtTearOff=12",
                           "cmbSensorSelect=Automatic", "cmbZMediaPowerUp=Feed", "cmbZHeadClose=No action",
                           "cmbProtocol=ZPL", "cmbBuzzerVolume=" + core::langText("cmbBuzzerVolume2"),
                           "cmbPrintSpeed=3", "txtDensity=8", "cmbPaperSensor=Gap",
                           "cmbReprintAfterError=Off", "cmbHeatAdj=0"}));
    // The undivided reply is kept beside the shown 100, and the write can send 800 again.
    EXPECT_EQ(r.values[BasicRow::MaxiMumLen].raw, QStringLiteral("800"));
    EXPECT_EQ(r.buzzerReadOk, std::optional<int>(1));
    EXPECT_TRUE(r.protocolRead);
    EXPECT_TRUE(r.paperSensorRead);
    // The number at the end of the log line tells whether an item matched: 1 here, 0 when the
    // value is not among the items.
    EXPECT_EQ(r.debugLog, QStringList{QStringLiteral("加热表微调,SetComboxItemByText:1")});
}

struct BadReplyCase {
    const char* name;
    // The only row that may fail in this case.
    BasicRow row;
    const char* word;
    QByteArray reply; // raw bytes; NUL bytes are dropped from the text as the port does
};

TEST_F(BasicPageTest, AReplyThatMatchesNothingFailsItsRowAndChangesNothing)
{
    // Each case spoils one reply of an otherwise complete printer. Some are near misses: the
    // reprint word ON fails because the list holds on and off in lower case, and the buzzer index
    // 4 is one past the last of the items 0 to 3.
    const BadReplyCase cases[] = {
        {"ribbon word outside the table", BasicRow::Ribbon, "sw_ribbon", "maybe"},
        {"print mode outside the words", BasicRow::ZPrintMode, "print_mode", "fold"},
        {"length that is not a number", BasicRow::MaxiMumLen, "max_length", "12ab"},
        {"tear-off that is not a number", BasicRow::TearOff, "tear_off", "left"},
        {"sensor outside the list", BasicRow::SensorSelect, "sensor_select", "bogus"},
        {"emulation without an item", BasicRow::Protocol, "ppl", "PCL"},
        {"buzzer that is not an item index", BasicRow::BuzzerVolume, "buzzer", "loud"},
        {"buzzer index beyond the items", BasicRow::BuzzerVolume, "buzzer", "4"},
        {"speed without an item", BasicRow::PrintSpeed, "speed", "9"},
        {"density of NUL bytes only", BasicRow::Density, "density", QByteArray("\0\0", 2)},
        {"paper type outside the list", BasicRow::PaperSensor, "media_sensor", "bogus"},
        {"reprint word outside the list", BasicRow::ReprintAfterError, "reprint_after_error", "ON"},
        {"heat adjustment without an item", BasicRow::HeatAdj, "heat_adj", "5"},
        {"no reply at all", BasicRow::ZHeadClose, "head_close", QByteArray()},
    };
    for (const BadReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, allRowFeatures());
        ScriptedPrinter printer = textPrinter();
        QByteArray text = c.reply;
        // The text loses its NUL bytes but the count passed below does not. Two NUL bytes
        // therefore arrive as an empty text with length 2, which differs from no reply, where both
        // are empty, and must fail as well.
        text.replace('\0', QByteArray());
        printer.words.insert(QLatin1String(c.word),
                             TextReply{QString::fromLatin1(text), int(c.reply.size())});
        BasicPageValues shown;
        // Text and index are set beforehand, so that the checks below can tell an untouched row
        // from one that was reset.
        shown[c.row].text = QStringLiteral("as before");
        shown[c.row].index = 1;
        const BasicReadResult r = ReadBasicPage(s, shown, printer);
        // The whole string is compared, so a line from any other row would also fail the test.
        EXPECT_EQ(r.failedLines, s.CaptionOf(c.row) + QStringLiteral(" (read failed)\r\n"));
        EXPECT_EQ(r.outcomeOf(c.row), RowOutcome::Failed);
        EXPECT_EQ(r.values[c.row].text, QStringLiteral("as before"));
        EXPECT_EQ(r.values[c.row].index, 1);
        EXPECT_FALSE(r.values[c.row].valid);
        // Counts the rows that were read; with 14 rows, 13 must remain. One bad reply must neither
        // stop the read nor shift the replies of later rows.
        int read = 0;
        for (RowOutcome o : r.outcome)
            read += o == RowOutcome::Read ? 1 : 0;
        EXPECT_EQ(read, kBasicRowCount - 1); // every other row is read
    }
}

TEST_F(BasicPageTest, ABuzzerTextThatFailsClearsTheBuzzerFlag)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, allRowFeatures());
    ScriptedPrinter printer = textPrinter();
    // Without an entry the word gets no answer. The flag must then hold 0, which differs from the
    // empty state it would have if the buzzer had not been asked at all.
    printer.words.remove(QStringLiteral("buzzer"));
    EXPECT_EQ(ReadBasicPage(s, BasicPageValues{}, printer).buzzerReadOk, std::optional<int>(0));
}

TEST_F(BasicPageTest, AHeatAdjustmentOutsideTheItemsShowsTheTestBoxInDebugModeOnly)
{
    for (bool debug : {false, true}) {
        BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, allRowFeatures());
        // Debug mode changes only the text for the test box. The log line and the failed row are
        // the same in both passes.
        s.debugMode = debug;
        ScriptedPrinter printer = textPrinter();
        // 9 is a proper number but not an item of the list, so it is the lookup that fails and not
        // the conversion.
        printer.words.insert(QStringLiteral("heat_adj"), TextReply{QStringLiteral("9"), 1});
        const BasicReadResult r = ReadBasicPage(s, BasicPageValues{}, printer);
        EXPECT_EQ(r.debugLog, QStringList{QStringLiteral("加热表微调,SetComboxItemByText:0")});
        EXPECT_EQ(r.testBoxText, debug ? QStringLiteral("加热表微调值不合法,值为:9") : QString());
        EXPECT_EQ(r.outcomeOf(BasicRow::HeatAdj), RowOutcome::Failed);
    }
}

TEST_F(BasicPageTest, ShowsTheEmulationUnderItsAliasUnlessTheModelShowsPrinterNames)
{
    const QSet<QString> tspl{QLatin1String(FTNNo_Zlj_Tspl_GetAndSetIsY)};
    // The same model with one more feature, which switches the alias off, so the difference
    // between the two sets of cases comes from that feature alone.
    QSet<QString> printerNames = tspl;
    printerNames << QLatin1String(FTNNo_Zlj_Show2Print_UseIsN);
    // The reply is matched without regard to case, and TSC is shown as TSPL. With the printer's
    // own names in use TSC is not translated, no item carries that name, and the row fails.
    struct Case {
        const char* reply;
        QSet<QString> features;
        const char* shown; // nullptr: the row fails
    } cases[] = {
        {"TSC", tspl, "TSPL"}, {"tsc", tspl, "TSPL"},          {"tspl", tspl, "TSPL"},
        {"zpl", tspl, "ZPL"},  {"TSC", printerNames, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, c.features);
        ScriptedPrinter printer = textPrinter();
        printer.words.insert(QStringLiteral("ppl"), TextReply{QLatin1String(c.reply), 3});
        const BasicReadResult r = ReadBasicPage(s, BasicPageValues{}, printer);
        if (c.shown == nullptr) {
            EXPECT_EQ(r.outcomeOf(BasicRow::Protocol), RowOutcome::Failed);
            // The flag must stay false when no item was found, so that it does not report an
            // emulation the page does not show.
            EXPECT_FALSE(r.protocolRead);
        } else {
            EXPECT_EQ(r.values[BasicRow::Protocol].text, QLatin1String(c.shown));
            EXPECT_TRUE(r.protocolRead);
        }
    }
}

TEST_F(BasicPageTest, ReadsNumberedValuesOnlyWhenTheWholeNumberCame)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, allRowFeatures());
    ScriptedPrinter printer;
    // Chosen at the edges of each mapping. The ribbon value 7 is shown as ON, so a switch value
    // need not be 1. The length 100 gives 12, as 100 / 8 = 12.5 is cut. The tear-off 0xFF88 is
    // 65416 and is taken as signed: 65416 - 65536 = -120. A density of 0 is a value, not a missing
    // one. The print mode 2 is tear, so no option key is needed.
    printer.keys = {{KeyRibbonSwitch, 7},     {KeyPrintMode, 2},    {KeyMaxLength, 100}, {KeyTearOff, 0xFF88},
                    {KeySensorSelect, 2},     {KeyMediaPowerUp, 0}, {KeyHeadClose, 2},   {KeyProtocol, 3},
                    {KeyBuzzerVolume, 3},     {KeyPrintSpeed, 5},   {KeyDensity, 0},     {KeyMediaSensor, 0},
                    {KeyReprintAfterError, 0}};
    // The heat adjustment is asked by text even on generation 1, so it is scripted as a word and
    // not as a key.
    printer.words.insert(QStringLiteral("heat_adj"), TextReply{QStringLiteral("-2"), 2});
    const BasicReadResult r = ReadBasicPage(s, BasicPageValues{}, printer);
    EXPECT_TRUE(r.ok()) << r.failedLines.toStdString();
    EXPECT_EQ(
        shownTexts(r.values),
        (QStringList{"cmbRibbon=ON", "cmbZPrintMode=Tear off", "txtMaxiMumLen=12", "txtTearOff=-120",
                     "cmbSensorSelect=Reflective", "cmbZMediaPowerUp=No action", "cmbZHeadClose=Calibrate",
                     "cmbProtocol=DPL", "cmbBuzzerVolume=" + core::langText("cmbBuzzerVolume4"),
                     "cmbPrintSpeed=5", "txtDensity=0", "cmbPaperSensor=Continuous",
                     "cmbReprintAfterError=Off", "cmbHeatAdj=-2"}));
    // A key that gives no whole number fails its row only.
    printer.keys.remove(KeyMaxLength);
    const BasicReadResult missing = ReadBasicPage(s, BasicPageValues{}, printer);
    // Only the length is named: a missing number fails its own row, and the rows after it are read
    // as before.
    EXPECT_EQ(missing.failedLines, QStringLiteral("Maximum detection length (read failed)\r\n"));
}

// ---- Write plan ----

TEST_F(BasicPageTest, WritesOnlyTickedRowsThatWereRead)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, allRowFeatures());
    ScriptedPrinter printer = textPrinter();
    // Takes away one of the two conditions for writing, the successful read; the next change takes
    // away the other, the tick, from the speed.
    printer.words.remove(QStringLiteral("density")); // this row fails
    const BasicReadResult r = ReadBasicPage(s, BasicPageValues{}, printer);
    RwTicks ticks = allTicked();
    ticks.reset(std::size_t(RwFlagIndex("chkRwFlag_Speed")));
    const BasicWritePlan plan = PlanBasicWrite(s, r.values, ticks);
    // Twelve of the 14 rows remain. The sending order is not the page order: paper type, sensor
    // and buzzer come last, with the paper type before the sensor. The length is sent as the 800
    // that was read, not the 100 that is shown.
    EXPECT_EQ(planLines(plan),
              (QStringList{"setval sw_ribbon ON", "setval print_mode tear", "setval max_length 800",
                           "setval tear_off 12", "setval media_power_up feed", "setval head_close none",
                           "setval ppl ZPL", "setval reprint_after_error off", "setval heat_adj 0",
                           "setval media_sensor gap", "setval sensor_select auto", "setval buzzer 1"}));
    // Rows that are unticked or were not read are left out silently. A refusal is kept for rows
    // that should be written but hold a value that cannot be sent.
    EXPECT_TRUE(plan.refused.empty());
    // Nothing read, nothing written.
    EXPECT_TRUE(PlanBasicWrite(s, BasicPageValues{}, allTicked()).steps.empty());
}

TEST_F(BasicPageTest, WritesTheRotaryCutterAsCutterWithItsOption)
{
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, {});
    const QString rotary = core::langText(QStringLiteral("Lang_All_00210167_14"));
    const QString tear = core::langText(QStringLiteral("cmbAction2"));
    RwTicks ticks;
    // With this single tick any further line in the plan must belong to the print mode.
    ticks.set(std::size_t(RwFlagIndex("chkRwFlag_ZPrintMode")));
    // The rotary cutter has no number of its own: it is sent as mode 1 with option 1. For the
    // other modes the option is sent as 0, so a 1 from an earlier setting does not stay in the
    // printer.
    EXPECT_EQ(planLines(PlanBasicWrite(s, shownValues(s, {{BasicRow::ZPrintMode, rotary}}), ticks)),
              (QStringList{"setkey 256 1", "setkey 262 1"}));
    EXPECT_EQ(planLines(PlanBasicWrite(s, shownValues(s, {{BasicRow::ZPrintMode, tear}}), ticks)),
              (QStringList{"setkey 256 2", "setkey 262 0"}));

    // Key-only models hold the mode in two flags and the option. All three are written each time,
    // so choosing peel also clears the cutter flag and the reverse.
    const BasicPageState keyOnly = stateFor(QStringLiteral("MV580"), 2, {});
    EXPECT_EQ(planLines(PlanBasicWrite(keyOnly, shownValues(keyOnly, {{BasicRow::ZPrintMode, s.peelCaption}}),
                                       ticks)),
              (QStringList{"setkey 213 0", "setkey 410 1", "setkey 434 0"}));
    EXPECT_EQ(planLines(PlanBasicWrite(
                  keyOnly, shownValues(keyOnly, {{BasicRow::ZPrintMode, s.cutterCaption}}), ticks)),
              (QStringList{"setkey 213 1", "setkey 410 0", "setkey 434 0"}));
    // A caption outside the list would set tearing; it is refused instead.
    const BasicWritePlan unknown = PlanBasicWrite(
        keyOnly, shownValues(keyOnly, {{BasicRow::ZPrintMode, QStringLiteral("Fold")}}), ticks);
    // No part of the row may be sent: the flags together describe one mode, and a part of them
    // would leave the printer in a mode nobody chose.
    EXPECT_TRUE(unknown.steps.empty());
    EXPECT_EQ(refusedRows(unknown), QStringList{"cmbZPrintMode"});

    // The caption is in order and the row is ticked, yet this model gets no print mode step,
    // although its mode can be read.
    const BasicPageState other = stateFor(QStringLiteral("U570"), 2, {});
    EXPECT_TRUE(
        PlanBasicWrite(other, shownValues(other, {{BasicRow::ZPrintMode, tear}}), ticks).steps.empty());
}

TEST_F(BasicPageTest, WritesTheActionsOnTheNumberedPathOnlyForAPaperTypeOtherThanContinuous)
{
    const QString feed = core::langText(QStringLiteral("cmbZMediaPowerUp1"));
    const QString continuous = core::langText(QStringLiteral("cmbPaperSensor4"));
    const QString gap = core::langText(QStringLiteral("cmbPaperSensor2"));
    // The paper type is left unticked. The plan still looks at its shown value to decide about the
    // two actions but does not write it.
    RwTicks ticks;
    ticks.set(std::size_t(RwFlagIndex("chkRwFlag_ZMediaPowerUp")));
    ticks.set(std::size_t(RwFlagIndex("chkRwFlag_ZHeadClose")));
    // The same page on both paths. By number, Continuous drops both actions and Gap sends 1 for
    // each; by text the actions are sent whatever the paper is.
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        const BasicPageState s = stateFor(QStringLiteral("qM5C"), generation, {});
        // Builds the page anew for each paper type, with both actions set to Feed, so that only
        // the paper differs between the calls.
        const auto plan = [&](const QString& paper) {
            return planLines(PlanBasicWrite(s,
                                            shownValues(s, {{BasicRow::ZMediaPowerUp, feed},
                                                            {BasicRow::ZHeadClose, feed},
                                                            {BasicRow::PaperSensor, paper}}),
                                            ticks));
        };
        if (generation == 1) {
            EXPECT_TRUE(plan(continuous).isEmpty());
            EXPECT_EQ(plan(gap), (QStringList{"setkey 209 1", "setkey 241 1"}));
        } else {
            EXPECT_EQ(plan(continuous),
                      (QStringList{"setval media_power_up feed", "setval head_close feed"}));
        }
    }
    // The key-only models keep the power-up action under their own parameter.
    const BasicPageState keyOnly = stateFor(QStringLiteral("MV580"), 2, {});
    // A paper type other than Continuous is needed here too, or the action would be dropped. The
    // head-close row is ticked but has no valid value, so the plan holds one line, with key 234
    // where qM5C uses 209.
    const QString blackMark = core::langText(QStringLiteral("cmbPaperSensor3"));
    EXPECT_EQ(planLines(PlanBasicWrite(
                  keyOnly,
                  shownValues(keyOnly, {{BasicRow::ZMediaPowerUp, feed}, {BasicRow::PaperSensor, blackMark}}),
                  ticks)),
              QStringList{"setkey 234 1"});
}

TEST_F(BasicPageTest, SendsTheEmulationUnderThePrinterNameWithoutTheAutoMark)
{
    QSet<QString> features{QLatin1String(FTNNo_Zlj_Tspl_GetAndSetIsY),
                           QLatin1String(FTNNo_ProtocolType_Auto_Support__01_IsY)};
    BasicPageState s = stateFor(QStringLiteral("qM5C"), 2, features);
    // The first argument is the value sent and the second the caption shown, so the star is part
    // of the caption alone.
    s.protocolList.add(QStringLiteral("AUTO"),
                       QStringLiteral("AUTO*")); // as the auto-support option shows it
    // The items are a copy made from the lists. Without refilling them the new entry would be
    // unknown to the page and its index would be -1.
    s.FillItemsFromLists();
    RwTicks ticks;
    ticks.set(std::size_t(RwFlagIndex("chkRwFlag_Protocol")));
    const BasicWritePlan tspl = PlanBasicWrite(s, shownValues(s, {{BasicRow::Protocol, "TSPL"}}), ticks);
    // Stops before steps[0] is used if the plan is empty.
    ASSERT_EQ(tspl.steps.size(), 1u);
    // The shown TSPL goes out as tsc in lower case, the reverse of the alias applied when reading.
    // Word and value each stand in quotes.
    EXPECT_EQ(tspl.steps[0].frame(1), QByteArray("\x1b\x1c& V1 setval \"ppl\" \"tsc\"\r\n"));
    EXPECT_EQ(planLines(PlanBasicWrite(s, shownValues(s, {{BasicRow::Protocol, "AUTO*"}}), ticks)),
              QStringList{"setval ppl AUTO"});
    // PCL is not in the list of this model, so it is refused and not passed on as typed.
    EXPECT_EQ(refusedRows(PlanBasicWrite(s, shownValues(s, {{BasicRow::Protocol, "PCL"}}), ticks)),
              QStringList{"cmbProtocol"});
    // Replaces the feature lookup of the finished state. The set is captured by value, and the one
    // extra feature makes the page use the printer's names, so TSPL is now sent unchanged.
    s.ctx.feature = [features](const QString& id) {
        return features.contains(id) || id == QLatin1String(FTNNo_Zlj_Show2Print_UseIsN);
    };
    EXPECT_EQ(planLines(PlanBasicWrite(s, shownValues(s, {{BasicRow::Protocol, "TSPL"}}), ticks)),
              QStringList{"setval ppl TSPL"});
}

TEST_F(BasicPageTest, NeverSendsAnEmptyOrUnknownValue)
{
    const BasicPageState text = stateFor(QStringLiteral("qM5C"), 2, allRowFeatures());
    // All these rows are valid and ticked, so only the values themselves can keep them out of the
    // plan.
    BasicPageValues v = shownValues(text, {{BasicRow::Ribbon, ""},
                                           {BasicRow::SensorSelect, "Sideways"},
                                           {BasicRow::MaxiMumLen, "  "},
                                           {BasicRow::Density, ""},
                                           {BasicRow::TearOff, "-"},
                                           {BasicRow::PrintSpeed, ""},
                                           // the fourth paper option has no word on text printers
                                           {BasicRow::PaperSensor, core::langText("Lang_All_00210094_12")}});
    // The buzzer is sent by its index, so -1 means that there is nothing to send.
    v[BasicRow::BuzzerVolume] = {.text = {}, .index = -1, .raw = {}, .valid = true};
    // Text values are sent between quotes, and a quote inside one would end it too early. The
    // index 0 does not help, because this row goes by its text.
    v[BasicRow::HeatAdj] = {.text = "1\"2", .index = 0, .raw = {}, .valid = true}; // a quote cannot be sent
    const BasicWritePlan plan = PlanBasicWrite(text, v, allTicked());
    EXPECT_TRUE(plan.steps.empty()) << planLines(plan).join(" | ").toStdString();
    // Empty edits are simply not written; the others are refused and named.
    EXPECT_EQ(refusedRows(plan), (QStringList{"cmbRibbon", "txtTearOff", "cmbPrintSpeed", "cmbHeatAdj",
                                              "cmbPaperSensor", "cmbSensorSelect", "cmbBuzzerVolume"}));
}

TEST_F(BasicPageTest, ChecksNumbersAgainstTheirParameterBeforeSending)
{
    // Generation 1, so the edits are sent as numbers and have to fit the size of their parameter.
    const BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, allRowFeatures());
    // The tear-off is a signed word, so -8 passes and 40000 is above its limit of 32767. The
    // density has one byte, so 300 is too large, and 1e2 is refused because only plain digits
    // count. Spaces around a number are dropped. Lengths are multiplied by 8: 301 gives 2408.
    struct Case {
        BasicRow row;
        const char* text;
        // The reply the shown length came from, in the printer's unit; empty for rows where no
        // such value was kept.
        const char* raw;
        const char* line; // nullptr: refused
    } cases[] = {
        {BasicRow::TearOff, "-8", "", "setkey 208 -8"},
        {BasicRow::TearOff, "40000", "", nullptr},
        {BasicRow::Density, " 30 ", "", "setkey 203 30"},
        {BasicRow::Density, "300", "", nullptr},
        {BasicRow::Density, "1e2", "", nullptr},
        {BasicRow::MaxiMumLen, "300", "2400", "setkey 210 2400"},
        {BasicRow::MaxiMumLen, "301", "2400", "setkey 210 2408"},
        {BasicRow::MaxiMumLen, "9000", "", nullptr}, // 72000 dots do not fit a word
        {BasicRow::MaxiMumLen, "12mm", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        BasicPageValues v;
        v[c.row] = {.text = QLatin1String(c.text), .index = -1, .raw = QLatin1String(c.raw), .valid = true};
        const BasicWritePlan plan = PlanBasicWrite(s, v, allTicked());
        if (c.line == nullptr) {
            EXPECT_TRUE(plan.steps.empty());
            // The bad number is reported once, and the rows without a valid value add nothing
            // although all are ticked.
            EXPECT_EQ(plan.refused.size(), 1u);
        } else {
            EXPECT_EQ(planLines(plan), QStringList{QLatin1String(c.line)});
        }
    }
}

TEST_F(BasicPageTest, BuildsTheExactFramesOfTheWrite)
{
    BasicPageState s = stateFor(QStringLiteral("qM5C"), 1, allRowFeatures());
    s.zone = 0; // factory mode
    BasicPageValues v;
    // Density is filled in before the tear-off, yet the tear-off is sent first: the order comes
    // from the plan.
    v[BasicRow::Density] = {.text = "10", .index = -1, .raw = {}, .valid = true};
    v[BasicRow::TearOff] = {.text = "-8", .index = -1, .raw = {}, .valid = true};
    const BasicWritePlan plan = PlanBasicWrite(s, v, allTicked());
    ASSERT_EQ(plan.steps.size(), 2u);
    // The frames end with the value, low byte first: -8 as a signed word is F8 FF, while the
    // density 10 takes the single byte 0A. A wrong size or byte order would show here, although
    // planLines would print the same numbers.
    const QByteArray tearOff = QByteArray::fromHex("1B1C26205631207365746B65790D0A00D00002F8FF");
    const QByteArray density = QByteArray::fromHex("1B1C26205631207365746B65790D0A00CB00010A");
    EXPECT_EQ(plan.steps[0].frame(s.zone), tearOff) << dump(plan.steps[0].frame(s.zone));
    EXPECT_EQ(plan.steps[1].frame(s.zone), density) << dump(plan.steps[1].frame(s.zone));
}

TEST_F(BasicPageTest, WritesBuzzerReprintAndTearOffOnlyWhereTheModelAllows)
{
    RwTicks ticks = allTicked();
    // Fills the same three rows for each state, so the differences come from model, generation and
    // features. The buzzer text is a dummy, since that row is sent by its index 0.
    const auto rowsWritten = [&](const BasicPageState& s) {
        BasicPageValues v;
        v[BasicRow::BuzzerVolume] = {.text = "x", .index = 0, .raw = {}, .valid = true};
        v[BasicRow::ReprintAfterError] = {
            .text = core::langText("_Open"), .index = 0, .raw = {}, .valid = true};
        v[BasicRow::TearOff] = {.text = "5", .index = -1, .raw = {}, .valid = true};
        return planLines(PlanBasicWrite(s, v, ticks));
    };
    // By number the buzzer takes two keys, 403 and 404, and both get the index. By text it is one
    // word, so the same page gives four lines here and three below.
    EXPECT_EQ(rowsWritten(stateFor(QStringLiteral("qM5C"), 1, allRowFeatures())),
              (QStringList{"setkey 208 5", "setkey 236 1", "setkey 403 0", "setkey 404 0"}));
    EXPECT_EQ(rowsWritten(stateFor(QStringLiteral("qM5C"), 2, allRowFeatures())),
              (QStringList{"setval tear_off 5", "setval reprint_after_error on", "setval buzzer 0"}));
    // Without features the buzzer and the reprint row are dropped although they are valid and
    // ticked, and no feature is needed for the tear-off.
    EXPECT_EQ(rowsWritten(stateFor(QStringLiteral("qM5C"), 2, {})), QStringList{"setval tear_off 5"});
    // This model does not take the tear-off either, so nothing is left to send.
    EXPECT_EQ(rowsWritten(stateFor(QStringLiteral("KV2300L"), 2, {})), QStringList{});
    // A key-only model writes the buzzer without the feature, just as it reads it, but the reprint
    // row still needs its own.
    EXPECT_EQ(rowsWritten(stateFor(QStringLiteral("MV580"), 2, {})),
              (QStringList{"setkey 208 5", "setkey 403 0", "setkey 404 0"}));
}

} // namespace

// End-to-end tests of the printer identity form against the simulator: the read and write orders with their exact bytes, the switch key, refusals.
#include "identity_sim_fixture.h"

#include "printer/PrinterNumKey_CMD_Key.h"
#include "tools/identity_dialogs.h"
#include "tools/identity_lists.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Builds a text value as it travels in a key: padded with zero bytes to 32. "HEADCO" is 6 bytes
// and gets 26 zeros. The text must not be longer than 32 bytes.
QByteArray text32(const char* text)
{
    QByteArray b(text);
    b.append(QByteArray(32 - b.size(), '\0'));
    return b;
}

// Builds a number value of four bytes, lowest byte first: 3 becomes 03 00 00 00.
QByteArray dword(std::uint32_t v)
{
    QByteArray b;
    // Shifting gives the same bytes on any machine, which copying the integer's memory would not.
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
}

class IdentitySimV20 : public IdentitySimTest {
protected:
    IdentitySimV20()
    {
        // Set in the constructor because Google Test runs it before SetUp, so the values are in
        // place when the simulator fixture is set up.
        model_ = "qM5C";
        generation_ = 1;
    }
    // The exact bytes of a read request: a head with the key and the size of the value wanted, and
    // no data after it.
    QByteArray getkey(std::uint16_t id, std::uint8_t size) { return keyHead("getkey", 0, id, size); }
    QByteArray setkey(std::uint16_t id, const QByteArray& value)
    {
        // The size in the head is taken from the value itself, so the two cannot disagree. It is
        // one byte wide, so a value may have at most 255 bytes.
        return keyHead("setkey", 0, id, static_cast<std::uint8_t>(value.size())) + value;
    }
};

// Derives from the other fixture for its helpers. This constructor runs after the base one, so its
// model and generation replace those set there.
class IdentitySimV10 : public IdentitySimV20 {
protected:
    IdentitySimV10()
    {
        model_ = "DX530C";  // one of the models that swap the words "printer" and "model"
        generation_ = 2;
    }
    void SetUp() override
    {
        // The base SetUp comes first, so that it cannot overwrite the two fields of ctx set after
        // it.
        IdentitySimV20::SetUp();
        ctx.generation = 2;
        ctx.model = QStringLiteral("DX530C");
    }
};

// A request with all four names set and both switches on. writeEth and writeCom keep their
// defaults, with which the switches are written.
identity::WriteRequest everything()
{
    identity::WriteRequest q;
    q.headMaker = QStringLiteral("HEADCO");
    q.manufacturer = QStringLiteral("ACME");
    q.printerName = QStringLiteral("ACME P1");
    q.model = QStringLiteral("X1");
    q.ethOn = true;
    q.comOn = true;
    return q;
}

}  // namespace

TEST_F(IdentitySimV20, ReadGoesByNumberedKeysInTheFormsOrder)
{
    sim->setKey(KeyModelName, {sim::ValueKind::Text, "qm5c"});
    // Bit 0 is the network switch and bit 1 the serial one, so 2 must be read as network off and
    // serial on.
    sim->setKey(KeySelfTestPageInfo, {sim::ValueKind::Number, dword(2)});
    const identity::ReadResult r = identity::ReadIdentity(ctx);
    EXPECT_TRUE(r.complete) << r.failedField.toStdString();
    // The order is part of the check, and so is the size each request asks for: 32 bytes for the
    // texts and 4 for the switch key.
    const QList<QByteArray> expected = {getkey(KeyModelName, 32), getkey(KeyHeadFactory, 32), getkey(KeyCompany, 32),
                                        getkey(KeyPrinterName, 32), getkey(KeySelfTestPageInfo, 4)};
    EXPECT_EQ(received(5), expected) << dump(receivedSoFar());
    EXPECT_EQ(r.model, QStringLiteral("qm5c"));
    EXPECT_EQ(r.headMaker, QStringLiteral("SIMHEAD"));
    EXPECT_EQ(r.manufacturer, QStringLiteral("SIM LABEL CO"));
    EXPECT_EQ(r.printerName, QStringLiteral("SIM PRINTER"));
    EXPECT_EQ(r.ethOn, false);
    EXPECT_EQ(r.comOn, true);
    // The port has to be given back after the read, by its open flag as well as by its counter.
    EXPECT_FALSE(EscPortIsOpen());
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(IdentitySimV20, WriteOrderUnlockNamesSwitchKeySaveReset)
{
    const identity::WriteResult r = identity::WriteIdentity(ctx, everything());
    ASSERT_EQ(r.status, identity::Status::Done) << r.field.toStdString();
    // The keys stand between the unlock and the save, and the restart comes last, after the values
    // are stored. Both switches on give 1 + 2 = 3.
    const QList<QByteArray> expected = {doCmd("unlock_para"),
                                        setkey(KeyHeadFactory, text32("HEADCO")),
                                        setkey(KeyCompany, text32("ACME")),
                                        setkey(KeyPrinterName, text32("ACME P1")),
                                        setkey(KeyModelName, text32("X1")),
                                        setkey(KeySelfTestPageInfo, dword(3)),
                                        doCmd("save_param_zone"),
                                        doCmd("reset_printer")};
    EXPECT_EQ(received(8), expected) << dump(receivedSoFar());
    EXPECT_EQ(sim->key(KeyCompany)->bytes, QByteArray("ACME"));
    EXPECT_FALSE(EscPortIsOpen());
}

// The switch key takes the value the switches give, starting from 0, whatever the printer held before.
TEST_F(IdentitySimV20, TheSwitchKeyTakesTheValueOfTheSwitchesAlone)
{
    // The key starts as 0xF2. Changing only the two switch bits would leave 0xF1, but the expected
    // value is 0x1, so the higher bits are dropped.
    sim->setKey(KeySelfTestPageInfo, {sim::ValueKind::Number, dword(0xF0 | 0x2)});
    identity::WriteRequest q;  // no names ticked
    q.ethOn = true;
    q.comOn = false;
    ASSERT_EQ(identity::WriteIdentity(ctx, q).status, identity::Status::Done);
    EXPECT_EQ(sim->key(KeySelfTestPageInfo)->bytes, dword(0x1));
    // A model without the serial switch: bit 1 is not set.
    sim->setKey(KeySelfTestPageInfo, {sim::ValueKind::Number, dword(0x2)});
    // With comIsN set, the wish for serial on is ignored: the key ends as 0 and not as 2.
    ctx.comIsN = true;
    q.ethOn = false;
    q.comOn = true;
    ASSERT_EQ(identity::WriteIdentity(ctx, q).status, identity::Status::Done);
    EXPECT_EQ(sim->key(KeySelfTestPageInfo)->bytes, dword(0x0));
}

// Nothing is read during the write: a switch key the printer cannot report does not stop the write half way,
// after the names and before the save and the restart.
TEST_F(IdentitySimV20, AWriteReadsNothingSoAnUnreadableSwitchKeyCannotLeaveItHalfDone)
{
    // With this fault a read of the switch key cannot succeed, so a write that read it first would
    // fail instead of ending in Done.
    sim->withKeys([](sim::KeyStore& k) { k.setFault(KeySelfTestPageInfo, {.shortBytes = 2}); });
    const identity::WriteResult r = identity::WriteIdentity(ctx, everything());
    EXPECT_EQ(r.status, identity::Status::Done) << r.field.toStdString();
    const QList<QByteArray> got = receivedSoFar();
    // Looks for both ways of asking, by numbered key and by word.
    for (const QByteArray& unit : got)
        EXPECT_FALSE(unit.contains("getkey") || unit.contains("getval")) << dump(got);
    // The checks below count back from the end of the log, so fewer than three entries must stop
    // the test here.
    ASSERT_GE(got.size(), 3) << dump(got);
    EXPECT_EQ(got[got.size() - 3], setkey(KeySelfTestPageInfo, dword(3))) << dump(got);
    EXPECT_EQ(got[got.size() - 2], doCmd("save_param_zone")) << dump(got);
    EXPECT_EQ(got.last(), doCmd("reset_printer")) << dump(got);
}

TEST_F(IdentitySimV20, NamesThePrinterCannotTakeAreRefusedBeforeAnythingIsSent)
{
    // The first name has 41 bytes and does not fit the 32 of a key; the second is short enough but
    // holds a control character.
    const char* bad[] = {"THIS NAME IS LONGER THAN THIRTY-TWO BYTES", "LINE\nBREAK"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        identity::WriteRequest q = everything();
        q.manufacturer = QString::fromLatin1(name);
        const identity::WriteResult r = identity::WriteIdentity(ctx, q);
        EXPECT_EQ(r.status, identity::Status::InvalidInput);
        EXPECT_EQ(r.field, QStringLiteral("manufacturer"));
    }
    identity::WriteRequest q = everything();
    // Blanks alone count as no name, which has a status of its own apart from InvalidInput.
    q.printerName = QStringLiteral("  ");
    EXPECT_EQ(identity::WriteIdentity(ctx, q).status, identity::Status::PrinterNameEmpty);
    // Covers all three attempts: the request is checked before a connection is even opened.
    EXPECT_EQ(sim->connectionsAccepted(), 0);
}

TEST_F(IdentitySimV10, WordListModelWritesTheModelAsPrinterAndTheNameAsModel)
{
    const identity::WriteResult r = identity::WriteIdentity(ctx, everything());
    ASSERT_EQ(r.status, identity::Status::Done);
    // The word route has no unlock and no save, and the maker of the print head is not sent
    // although the request holds one. The switches go as two words instead of one number.
    const QList<QByteArray> expected = {setval("company", "ACME"), setval("model", "ACME P1"), setval("printer", "X1"),
                                        setval("sw_ether", "on"), setval("sw_com", "on"), doCmd("reset_printer")};
    EXPECT_EQ(received(6), expected) << dump(receivedSoFar());
    EXPECT_EQ(sim->word("printer"), QByteArray("X1"));
}

TEST_F(IdentitySimV10, OtherModelsUseModelAndPrinterAsNamed)
{
    restartAs("qM3N", 2);
    // The simulator and ctx must change together: the form's side chooses the words by ctx.model
    // and not by asking the printer.
    ctx.model = QStringLiteral("qM3N");
    identity::WriteRequest q;
    q.printerName = QStringLiteral("NAME");
    q.model = QStringLiteral("MODEL");
    // With both switches left out, the two names and the restart are all that is sent.
    q.writeEth = q.writeCom = false;
    ASSERT_EQ(identity::WriteIdentity(ctx, q).status, identity::Status::Done);
    EXPECT_EQ(received(3), (QList<QByteArray>{setval("printer", "NAME"), setval("model", "MODEL"), doCmd("reset_printer")}));
}

TEST_F(IdentitySimV10, ReadByWordsAndAnUnknownSwitchReplyIsAFailure)
{
    // Neither "on" nor "off", so it must not be taken for one of them: comOn stays without a value
    // and the read counts as incomplete. What was read before it is kept.
    sim->setWord("sw_com", "maybe");
    const identity::ReadResult r = identity::ReadIdentity(ctx);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.failedField, QStringLiteral("comSwitch"));
    const QList<QByteArray> expected = {getvalCmd("printer"), getvalCmd("company"), getvalCmd("model"),
                                        getvalCmd("sw_ether"), getvalCmd("sw_com")};
    EXPECT_EQ(received(5), expected) << dump(receivedSoFar());
    // The swap holds for reading too: the word "printer" fills the model and the word "model"
    // fills the printer name.
    EXPECT_EQ(r.model, QStringLiteral("SIM PRINTER"));
    EXPECT_EQ(r.printerName, QStringLiteral("DX530C"));
    EXPECT_EQ(r.ethOn, true);
    EXPECT_FALSE(r.comOn.has_value());
}

TEST_F(IdentitySimV20, FormReadsSelectsAndWritesOnlyTheTickedFieldsThenReportsSuccess)
{
    // The lists are written before the form is built, so that the names read from the printer can
    // be found and selected in them.
    ASSERT_TRUE(idlist::WriteLineFile(folders.exe + "Manufacturer.txt", {"ACME", "SIM LABEL CO"}));
    ASSERT_TRUE(idlist::WritePrinterNames(folders.exe + "PrinterList.ini", "SIM LABEL CO", {"SIM PRINTER", "OTHER"}));
    TForm5 form(&host, ctx);
    form.ReadPrinter();
    EXPECT_TRUE(boxes.boxes().isEmpty());
    auto* maker = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* name = form.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    EXPECT_EQ(maker->currentText(), QStringLiteral("SIM LABEL CO"));
    EXPECT_EQ(name->currentText(), QStringLiteral("SIM PRINTER"));
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("gpbSW_Eth"))->currentIndex(), 1);
    // Forgets the requests of the read, so that the comparison below sees only the write.
    sim->clearLog();
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    // Entry 1 is "OTHER" in the list of the manufacturer just read.
    name->setCurrentIndex(1);
    form.btnIPOKClick();
    // Only the printer name is ticked, so the other names stay out, but the switch key is sent as
    // well.
    const QList<QByteArray> expected = {doCmd("unlock_para"), setkey(KeyPrinterName, text32("OTHER")),
                                        setkey(KeySelfTestPageInfo, dword(3)), doCmd("save_param_zone"),
                                        doCmd("reset_printer")};
    EXPECT_EQ(received(5), expected) << dump(receivedSoFar());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(kIdentityTextDone));
    EXPECT_TRUE(form.Written);
    // The host counts how often it is taken and given back; the two must balance once the form is
    // done.
    EXPECT_EQ(host.taken, host.given);
}

TEST_F(IdentitySimV20, FormWithTheNameTickAndNoNameSendsNothing)
{
    TForm5 form(&host, ctx);
    form.ReadPrinter();
    sim->clearLog();
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
    // Clears the selection the read made, so that the tick stands without a name.
    form.findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentIndex(-1);
    form.btnIPOKClick();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(kIdentityTextNameEmpty));
    EXPECT_TRUE(receivedSoFar().isEmpty());
    // The refusal comes before anything is sent, so the form does not count as having written.
    EXPECT_FALSE(form.Written);
}

TEST_F(IdentitySimV20, FormWithASilentPrinterShowsTheReadErrorAndAWriteFailureIsNoSuccess)
{
    sim::Faults silent;
    silent.silent = true;
    sim->setFaults(silent);
    TForm5 form(&host, ctx);
    form.ReadPrinter();
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The box names the field whose read failed: the first one, the model name.
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Model name (read failed)"));
    // Drops the box of the failed read, so that the next count covers the write alone.
    boxes.clear();
    PortSetting = QStringLiteral("NET,127.0.0.1,1");  // the printer is gone: nothing listens there
    form.btnIPOKClick();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
    EXPECT_NE(boxes.boxes()[0].text, QString::fromUtf8(kIdentityTextDone));
    // Written is set although the write failed, so the flag alone does not mean success; the kind
    // of the box tells the two apart.
    EXPECT_TRUE(form.Written);
}

// Parameter files and default sets: every key round trip, protected passwords, refusals that load nothing.
#include "case_name.h"
#include "mainwindow/param_files.h"

#include "platform/ansi_codec.h"
#include "platform/ini_file.h"
#include "platform/secret_protection.h"
#include "printer/PrinterCMD.h"
#include "../private_folders.h"

#include <gtest/gtest.h>

#include <QDir>

#include <ostream>
#include <string>

namespace
{

// Turns a made-up set of controls into parameter files and default sets, reads them back and
// compares, or damages them and expects a refusal. distinctControls supplies the values,
// ParamFileText or SaveDefaultSet writes them, ReadParamFile or ReadDefaultSettings gives back a
// ParamLoad, and applied lays that load over a set of controls for expectEveryKeyAlike. Parameter
// files stay in memory, while default sets go to a DefaultSettings.ini in the fixture's private
// folders. A refused load must bring no values, and a refused save must leave the bytes on disk as
// they were.
QString nameOf(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Every control of every key with a value of its own: combos of 12 items select the key's position
// modulo 12, edits hold a text that names the key, passwords a PIN and a Wi-Fi key.
ShownControls distinctControls()
{
    ShownControls shown;
    int i = 0;
    for (const ParamFileKey& key : kDefaultSettingsKeys) {
        ShownControl c;
        switch (key.kind) {
        case FileValueKind::Index:
            c.combo = true;
            c.count = 12;
            // The position counts keys of all kinds, not just the combos: the key at position 13
            // selects item 1, the one at 12 selects item 0. Neighbouring combos thus differ, and
            // an index loaded into the wrong one shows up.
            c.index = i % 12;
            break;
        case FileValueKind::Text:
            c.text = QStringLiteral("v%1").arg(i);
            break;
        case FileValueKind::Password:
            // The tests below search the written bytes for exactly these two texts, so a change
            // here has to be made there as well.
            c.text = key.key == "_BTPWD" ? QStringLiteral("4321") : QStringLiteral("wifi key 9");
            break;
        }
        // Stored under the control's name, not the key's, because a LoadedValue names the control
        // it belongs to.
        shown.insert(nameOf(key.control), c);
        ++i;
    }
    return shown;
}

// The loaded values as the controls would show them afterwards.
ShownControls applied(ShownControls shown, const ParamLoad& load)
{
    // Works on a copy, so the caller's controls stay as they are. A control the load does not
    // mention keeps what it had. Passwords take the text branch like edits, so one that loads as
    // an empty text clears its control.
    for (const LoadedValue& v : load.values) {
        ShownControl& c = shown[v.control];
        if (v.kind == FileValueKind::Index)
            c.index = v.index;
        else
            c.text = v.text;
    }
    return shown;
}

// Empty controls of the same kinds (nothing selected, no text).
ShownControls emptyControls()
{
    ShownControls shown = distinctControls();
    for (ShownControl& c : shown) {
        // Minus one is Qt's index for no selection. The combo flag and the item count stay, so a
        // reader can still hold a loaded index against the length of its list.
        c.index = -1;
        c.text.clear();
    }
    return shown;
}

QByteArray fileText(const ShownControls& shown, const QString& model = QStringLiteral("qH5N"), bool inch = false)
{
    ParamSave why;
    // On a refusal the reason lands in `why` and is printed. The check is not fatal: the helper
    // then returns an empty array, and the calling test goes on with it.
    const std::optional<QByteArray> text = ParamFileText(model, inch, shown, {}, why);
    EXPECT_TRUE(text.has_value()) << SaveRefusalMessage(why).toStdString();
    return text.value_or(QByteArray());
}

class ParamFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with folders
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(folders.valid()); }

    // googletest builds a new fixture object for each test, so each starts with folders of its own
    // and no DefaultSettings.ini from the test before.
    PrivateFolders folders;
};

// Every key's control shows in `back` what it shows in `shown`.
void expectEveryKeyAlike(const ShownControls& back, const ShownControls& shown)
{
    for (const ParamFileKey& key : kDefaultSettingsKeys) {
        const QString control = nameOf(key.control);
        // Index and text are both compared whatever the key's kind. A text control therefore has
        // to agree in its index too, which works because emptyControls sets -1 and a fresh
        // ShownControl has to hold the same.
        EXPECT_EQ(back[control].index, shown[control].index) << key.key;
        EXPECT_EQ(back[control].text, shown[control].text) << key.key;
    }
}

TEST_F(ParamFiles, RoundTripOfEveryKeyOfEveryPage)
{
    const ShownControls shown = distinctControls();
    const QByteArray text = fileText(shown);
    // Loading over empty controls makes a key that was skipped visible: its combo would stay at -1
    // or its edit would stay blank, and neither matches the distinct values.
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    // One value for each key. A key loaded twice with the same value would pass the comparison
    // below, but not this count.
    EXPECT_EQ(load.values.size(), kDefaultSettingsKeys.size());
    expectEveryKeyAlike(applied(emptyControls(), load), shown);
    EXPECT_TRUE(load.unreadablePasswords.isEmpty());
}

TEST_F(ParamFiles, WritesTheKeysInFileOrderWithTheBluetoothKeysAfterThePageTwoKeys)
{
    const QStringList lines = QString::fromUtf8(fileText(distinctControls(), QStringLiteral("qH5N"), true))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Three lines come before the keys: the section header, the model and the unit. Skipping empty
    // parts drops the empty piece that a closing CR LF leaves after the split.
    ASSERT_EQ(lines.size(), qsizetype(3 + kDefaultSettingsKeys.size()));
    EXPECT_EQ(lines[0], QStringLiteral("[ParaConfig]"));
    EXPECT_EQ(lines[1], QStringLiteral("_PrintMode=qH5N"));
    EXPECT_EQ(lines[2], QStringLiteral("_Unit=inch"));
    QStringList keys;
    for (qsizetype i = 3; i < lines.size(); ++i)
        keys << lines[i].section(u'=', 0, 0);
    // The Bluetooth keys are checked relative to the last page-two key, so keys added further up
    // do not disturb the test.
    const qsizetype heatTime = keys.indexOf(QStringLiteral("page2_txt2HeatTime"));
    EXPECT_EQ(keys.indexOf(QStringLiteral("_BTName")), heatTime + 1);
    EXPECT_EQ(keys.indexOf(QStringLiteral("_BTPWD")), heatTime + 2);
    EXPECT_EQ(keys.indexOf(QStringLiteral("_DHCP")), heatTime + 3);
    // These two spellings are part of the file format. A key that is not found refuses the whole
    // file as MissingKey, so correcting a spelling would shut out files written with it.
    EXPECT_TRUE(keys.contains(QStringLiteral("_DColumnOffse")));
    EXPECT_TRUE(keys.contains(QStringLiteral("page2_txt2PageWidtht")));
}

TEST_F(ParamFiles, PasswordsAreNeverWrittenInClear)
{
    const QByteArray text = fileText(distinctControls());
    EXPECT_FALSE(text.contains("4321"));
    EXPECT_FALSE(text.contains("wifi key 9"));
    // The marker directly after the equals sign tells a protected value from a clear one; the next
    // test loads values without it as they stand.
    EXPECT_TRUE(text.contains(QByteArray("_BTPWD=") + platform::kProtectedSecretMarker));
    EXPECT_TRUE(text.contains(QByteArray("_WPWD=") + platform::kProtectedSecretMarker));
}

TEST_F(ParamFiles, AFileWithClearPasswordsLoadsThemAndIsSavedProtected)
{
    ShownControls shown = distinctControls();
    QByteArray text = fileText(shown);
    // An earlier version's file: the same keys, the passwords in clear.
    QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    // Only the two password lines are exchanged. The rest is joined again with the same CR LF, so
    // the load differs from a plain round trip in nothing but the passwords.
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("_BTPWD=")))
            line = QStringLiteral("_BTPWD=1234");
        else if (line.startsWith(QLatin1String("_WPWD=")))
            line = QStringLiteral("_WPWD=clear wifi");
    }
    text = lines.join(QStringLiteral("\r\n")).toUtf8();
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    const ShownControls back = applied(emptyControls(), load);
    EXPECT_EQ(back[QStringLiteral("txtBTPWD")].text, QStringLiteral("1234"));
    EXPECT_EQ(back[QStringLiteral("txtWPWD")].text, QStringLiteral("clear wifi"));

    // Saves what was just loaded, the way a user would move such a file to the protected form, and
    // then looks for the clear texts in the result.
    const QByteArray again = fileText(back);
    EXPECT_FALSE(again.contains("1234"));
    EXPECT_FALSE(again.contains("clear wifi"));
    // The reload shows that the protected form still opens to the same password, which the search
    // for clear text alone would not.
    const ParamLoad reload = ReadParamFile(again, QStringLiteral("qH5N"), emptyControls());
    ASSERT_TRUE(reload.ok());
    EXPECT_EQ(applied(emptyControls(), reload)[QStringLiteral("txtWPWD")].text, QStringLiteral("clear wifi"));
}

TEST_F(ParamFiles, APasswordProtectedWithAnotherUsersKeyLoadsEmptyWithANote)
{
    const QByteArray text = fileText(distinctControls());
    // Another user: another user-data root, another key.
    const QString other = folders.root + QStringLiteral("/other-user");
    ASSERT_TRUE(QDir().mkpath(other));
    // The key file is looked up below LOCALAPPDATA. Moving that between saving and loading makes
    // the reader use a different key from the one the passwords were sealed with.
    qputenv("LOCALAPPDATA", QFile::encodeName(other));
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), distinctControls());
    // Put back before the first ASSERT. A fatal failure returns from the test at once, and the
    // variable belongs to the process, so later tests would otherwise run with the other user's
    // folder.
    qputenv("LOCALAPPDATA", QFile::encodeName(folders.data));
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    // A password that cannot be opened does not refuse the file. Its key is listed, in file order,
    // and the other values still load.
    EXPECT_EQ(load.unreadablePasswords, (QStringList{QStringLiteral("_BTPWD"), QStringLiteral("_WPWD")}));
    // Starts from filled controls on purpose of the check: the passwords can be empty afterwards
    // only if the load cleared them, and txtWName shows that its neighbour was kept.
    const ShownControls back = applied(distinctControls(), load);
    EXPECT_TRUE(back[QStringLiteral("txtBTPWD")].text.isEmpty());
    EXPECT_TRUE(back[QStringLiteral("txtWPWD")].text.isEmpty());
    EXPECT_EQ(back[QStringLiteral("txtWName")].text, distinctControls()[QStringLiteral("txtWName")].text);
}

TEST_F(ParamFiles, AnAlteredProtectedValueIsNotOpened)
{
    const std::optional<QString> sealed = platform::protectSecret(QStringLiteral("abcd"));
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(platform::unprotectSecret(*sealed), QStringLiteral("abcd"));
    QString altered = *sealed;
    // The new character differs from the old in every case: an A becomes B, and anything else
    // becomes A. It sits near the end, so the marker in front stays whole and the value is still
    // recognised as a protected one.
    altered[altered.size() - 3] = altered[altered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(platform::unprotectSecret(altered).has_value());
    // A text without the marker gives nothing instead of coming back unchanged, so a reader has to
    // tell clear passwords apart before it calls this.
    EXPECT_FALSE(platform::unprotectSecret(QStringLiteral("abcd")).has_value());
    const QFileInfo key(platform::secretKeyPath());
    // Masks out the owner's bits and compares the rest with no permission at all: neither group
    // nor others may read or write the key file. Execute bits are not looked at.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// ---- Files that load nothing ----

struct RefusalCase {
    const char* name;
    // Changes the good file's text.
    QByteArray (*damage)(const QByteArray& good);
    // Expected together with an empty list of values: a refused file loads nothing, not even the
    // keys ahead of the fault.
    LoadRefusal refusal;
    const char* key; // the key named, or "" for the file as a whole
    bool namesLine;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Splitting at LF leaves the CR on each line, so the replacement gets its own CR back and the line
// ends stay alike. The equals sign belongs to the match: _IP1 does not hit a longer key that
// begins the same way. The new line is written as given and need not contain the key, which is how
// a caller takes a key out. Without a match the text comes back unchanged.
QByteArray replaceLine(const QByteArray& good, const char* key, const char* line)
{
    QList<QByteArray> lines = good.split('\n');
    for (QByteArray& l : lines) {
        if (l.startsWith(QByteArray(key) + '='))
            l = QByteArray(line) + '\r';
    }
    return lines.join('\n');
}

// Each row damages a good file in one way. Where a cut falls decides the refusal: after a complete
// line the rest still reads well and a key is missing, whereas the cut in _WSN1 leaves the three
// characters _WS, a line without an equals sign, which is damage with a line number. Faults of the
// file as a whole, such as its size or a missing section, have no line to name.
const RefusalCase kRefusals[] = {
    {"cut off in the middle", [](const QByteArray& g) { return g.left(g.indexOf("\r\n", g.size() / 2) + 2); },
     LoadRefusal::MissingKey, "", false},
    {"cut off inside a key", [](const QByteArray& g) { return g.left(g.indexOf("_WSN1") + 3); },
     LoadRefusal::Damaged, "", true},
    {"cut off before the last key", [](const QByteArray& g) { return g.left(g.lastIndexOf("_WGate4")); },
     LoadRefusal::MissingKey, "_WGate4", false},
    {"a NUL byte", [](const QByteArray& g) { QByteArray b = g; b[40] = '\0'; return b; }, LoadRefusal::Damaged, "",
     true},
    {"UTF-16 cut in the middle of a character",
     [](const QByteArray& g) {
         // The two bytes in front are the UTF-16 little-endian byte order mark, so the reader has
         // to take what follows as two-byte units.
         QByteArray b = QByteArray("\xFF\xFE", 2) + g;
         // Makes the total odd, so the last unit lacks a byte. A text of 100 bytes becomes 102
         // with the mark and gets an x, 103; one of 101 is already odd at 103.
         return b.size() % 2 == 0 ? b + "x" : b;
     },
     LoadRefusal::Damaged, "", false},
    {"a line that is no key", [](const QByteArray& g) { return replaceLine(g, "_Density", "garbage"); },
     LoadRefusal::Damaged, "", true},
    {"no parameter section", [](const QByteArray& g) { QByteArray b = g; return b.replace("[ParaConfig]", "[Other]"); },
     LoadRefusal::Damaged, "", false},
    {"another model", [](const QByteArray& g) { return replaceLine(g, "_PrintMode", "_PrintMode=qR5A"); },
     LoadRefusal::OtherModel, "_PrintMode", true},
    {"an index that is no number", [](const QByteArray& g) { return replaceLine(g, "_Speed", "_Speed=fast"); },
     LoadRefusal::BadIndex, "_Speed", true},
    {"a quote in a text", [](const QByteArray& g) { return replaceLine(g, "_WName", "_WName=a\"b"); },
     LoadRefusal::BadCharacter, "_WName", true},
    {"a text longer than its edit", [](const QByteArray& g) { return replaceLine(g, "_BTName", "_BTName=12345678901234567"); },
     LoadRefusal::TooLong, "_BTName", true},
    {"a text the printer code page cannot hold",
     [](const QByteArray& g) { return replaceLine(g, "_IP1", "_IP1=1\xF0\x9F\x98\x80"); }, LoadRefusal::BadCharacter,
     "_IP1", true},
    {"a control character in a text", [](const QByteArray& g) { return replaceLine(g, "_WName", "_WName=a\x01" "b"); },
     LoadRefusal::Damaged, "", true},
    {"a number outside its range", [](const QByteArray& g) { return replaceLine(g, "_Density", "_Density=31"); },
     LoadRefusal::OutOfRange, "_Density", true},
    {"too large a file", [](const QByteArray& g) { return g + QByteArray(kMaxParamFileBytes, ';'); },
     LoadRefusal::Damaged, "", false},
};

class ParamFileRefusals : public ParamFiles, public ::testing::WithParamInterface<RefusalCase>
{
};

// Writes a good file, applies the row's damage and reads the result with the same controls and
// with rules like those a window would pass in.
TEST_P(ParamFileRefusals, LoadNothingAndNameTheLine)
{
    ShownControls shown = distinctControls();
    // The row with the overlong name writes 17 characters, one more than this limit.
    shown[QStringLiteral("txtBTName")].maxLength = 16;
    const QByteArray good = fileText(shown);
    // The range rule concerns txtDensity alone and lets up to 30 through, so the row with 31 is
    // refused. The good file holds a text like v7 there, which toInt turns into 0, so the other
    // rows are not stopped by it. The text rule is what refuses the double quote.
    const LoadRules rules{
        .range = [](const QString& control, const QString& text) {
            return control != QLatin1String("txtDensity") || text.toInt() <= 30;
        },
        .text = [](const QString& text) { return CheckQuotedValue(text) == TextCmdFault::None; }};
    const ParamLoad load = ReadParamFile(GetParam().damage(good), QStringLiteral("qH5N"), shown, rules);
    EXPECT_EQ(load.refusal, GetParam().refusal);
    EXPECT_TRUE(load.values.empty());
    // A row with an empty key leaves load.key unchecked. The cut in the middle needs that, because
    // the first missing key depends on where half the file falls.
    if (*GetParam().key != '\0') {
        EXPECT_EQ(load.key, QLatin1String(GetParam().key));
    }
    // Line numbers start at 1, and 0 stands for no line. A missing key has none, since there is
    // nothing in the file to point at.
    EXPECT_EQ(load.line > 0, GetParam().namesLine) << load.line;
}

// googletest takes only letters, digits and underscores in these suffixes and wants them unique,
// so the readable names go through CaseName. Two names that differ only in punctuation could
// collide.
INSTANTIATE_TEST_SUITE_P(Cases, ParamFileRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return CaseName(info.param.name); });

TEST_F(ParamFiles, TheUnitKeySelectsInchesUnlessItSaysMm)
{
    const ShownControls shown = distinctControls();
    EXPECT_EQ(ReadParamFile(fileText(shown, QStringLiteral("qH5N"), true), QStringLiteral("qH5N"), shown).inch, true);
    EXPECT_EQ(ReadParamFile(fileText(shown, QStringLiteral("qH5N"), false), QStringLiteral("qH5N"), shown).inch, false);
    QByteArray noUnit = fileText(shown);
    // The line becomes a lone comment sign, which leaves the file without a unit. The reader then
    // takes inches, so only an explicit mm selects millimetres.
    noUnit = replaceLine(noUnit, "_Unit", ";");
    EXPECT_EQ(ReadParamFile(noUnit, QStringLiteral("qH5N"), shown).inch, true);
}

TEST_F(ParamFiles, AnEmptyCutterRetreatSelectsTheFirstItemAndAControlCodeBeyondTheListIsLeftOut)
{
    const ShownControls shown = distinctControls();
    // An index without a number, such as fast, is refused as BadIndex elsewhere; for this key the
    // empty value is accepted and means item 0.
    QByteArray text = replaceLine(fileText(shown), "cmbCutterRetreat", "cmbCutterRetreat=");
    // The list has 12 items, so 40 lies far beyond it. The file as a whole must still load.
    text = replaceLine(text, "_DControlCodes", "_DControlCodes=40");
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), shown);
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    // Applied over controls without a selection, so the 0 below must have come from the load.
    const ShownControls back = applied(emptyControls(), load);
    EXPECT_EQ(back[QStringLiteral("cmbCutterRetreat")].index, 0);
    EXPECT_EQ(back[QStringLiteral("cmbDControlCodes")].index, -1); // not applied
}

TEST(ParamFileNames, TheSavedNameEndsInPrt)
{
    // Just the part after the last dot is exchanged: my.set.txt keeps my.set. A name without an
    // extension gets one, and an existing one in other letter case is left as typed.
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/set.txt")), QStringLiteral("/tmp/a/set.prt"));
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/set")), QStringLiteral("/tmp/a/set.prt"));
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/set.PRT")), QStringLiteral("/tmp/a/set.PRT"));
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/my.set.txt")), QStringLiteral("/tmp/a/my.set.prt"));
}

// ---- An index beyond its list ----

TEST_F(ParamFiles, AnIndexBeyondItsListLeavesThatComboWithoutASelectionAndLoadsTheRest)
{
    // With 12 items the valid indexes run from 0 to 11. The test takes the first one past the end
    // and a negative one below -1, the value for no selection.
    const ShownControls shown = distinctControls();
    QByteArray text = replaceLine(fileText(shown), "_Parity", "_Parity=12");
    text = replaceLine(text, "_WMOD", "_WMOD=-2");
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), shown);
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    ShownControls expected = shown;
    expected[QStringLiteral("cbbParity")].index = -1;
    expected[QStringLiteral("cmbWifiMode")].index = -1;
    // Applied over the filled controls, where both combos had a selection. The -1 must therefore
    // come from the loaded values and not from a key that was passed over, and the remaining keys
    // must be as saved.
    expectEveryKeyAlike(applied(shown, load), expected);
}

// ---- Every value saved loads back exactly, or is refused when saved ----

QString printableAsciiButTheDoubleQuote()
{
    QString s;
    // Runs from the blank, 0x20, to the tilde, 0x7E, and stops ahead of DEL. That is 95
    // characters, 94 without the double quote, which cannot be stored.
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        if (c != u'"')
            s += QChar(c);
    }
    return s;
}

struct StoredTextCase {
    const char* name;
    QString value;
    bool stored;            // false: refused when saved
    bool needsCp1252 = false; // the value holds letters of code page 1252
};

void PrintTo(const StoredTextCase& c, std::ostream* os)
{
    *os << c.name;
}

// The stored rows look like file syntax or have ends that INI readers commonly trim: blanks,
// surrounding quotes, a leading semicolon, a header. They must come back to the character. The
// refused rows hold a double quote, a control character or something no code page has; a line
// break among them would let a value start a key or section of its own. The NUL row gives its
// length, as the text would otherwise end at the NUL.
const StoredTextCase kStoredTexts[] = {
    {"a blank inside", QStringLiteral("Lab Net"), true},
    {"blanks around", QStringLiteral("  Lab Net "), true},
    {"single quotes around", QStringLiteral("'Lab'"), true},
    {"a single quote at one end", QStringLiteral("'Lab"), true},
    {"an equals sign", QStringLiteral("a=b=c"), true},
    {"a section header", QStringLiteral("[U570]"), true},
    {"a key line", QStringLiteral("_DHCP=2"), true},
    {"a comment sign first", QStringLiteral(";x"), true},
    {"every printable ASCII character but the double quote", printableAsciiButTheDoubleQuote(), true},
    {"letters of the code page", QStringLiteral("Café Ñandú"), true, true},
    {"empty", QString(), true},
    {"double quotes around", QStringLiteral("\"Lab\""), false},
    {"a double quote inside", QStringLiteral("a\"b"), false},
    {"CR LF and a key", QStringLiteral("bt\r\n_DHCP=2"), false},
    {"a lone CR", QStringLiteral("bt\r_DHCP=2"), false},
    {"LF and a section header", QStringLiteral("bt\n[U570]"), false},
    {"a control character", QStringLiteral("a\x01" "b"), false},
    {"a tab", QStringLiteral("a\tb"), false},
    {"DEL", QStringLiteral("a\x7f"), false},
    {"a NUL", QString(QStringView(u"a\0b", 3).toString()), false},
    {"a character no code page holds", QStringLiteral("Printer \U0001F600"), false},
};

// The checks of the window: those of a value about to be written.
LoadRules writeRules()
{
    // Saving and loading take the same rules type, so one set serves both directions. The empty
    // range function means that no numeric limits are checked.
    return LoadRules{.range = {}, .text = [](const QString& t) { return CheckQuotedValue(t) == TextCmdFault::None; }};
}

// Every text and password key.
std::vector<ParamFileKey> textKeys()
{
    // Index keys are left out because they store a number, so none of the texts could be their
    // value.
    std::vector<ParamFileKey> keys;
    for (const ParamFileKey& key : kDefaultSettingsKeys) {
        if (key.kind != FileValueKind::Index)
            keys.push_back(key);
    }
    return keys;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads like an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns without a value, so the helper has to be void. A failure leaves only
    // this function, and the caller carries on. On success the destructor closes the file, and the
    // bytes are on disk when the helper returns.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The lines of one section, header included, up to the next header.
QByteArray sectionBytes(const QByteArray& file, const QByteArray& name)
{
    const qsizetype start = file.indexOf("[" + name + "]");
    if (start < 0)
        return {};
    // A header counts only at the start of a line, so a bracket inside a value does not end the
    // section. The LF found belongs to this section, hence the plus one: in "[A]\r\nx=1\r\n[B]" it
    // is at 9 and ten bytes are returned. The last section runs to the end of the file, which is
    // what a length of -1 means to mid.
    const qsizetype next = file.indexOf("\n[", start);
    return file.mid(start, next < 0 ? -1 : next + 1 - start);
}

// Another model's set, with values of its own.
ShownControls otherModelsControls()
{
    ShownControls shown = distinctControls();
    for (ShownControl& c : shown) {
        // Five steps on, round the end of the list: 3 becomes 8 and 9 becomes 2. No index maps to
        // itself, and each text gets an extra letter, so every control differs from
        // distinctControls and a value that strayed between two models' sets is noticed.
        if (c.combo)
            c.index = (c.index + 5) % 12;
        else
            c.text += QStringLiteral("u");
    }
    return shown;
}

class StoredText : public ParamFiles, public ::testing::WithParamInterface<StoredTextCase>
{
protected:
    void SetUp() override
    {
        ParamFiles::SetUp();
        // Skipping in SetUp also skips the body. Only rows with letters of that code page depend
        // on it, so the others run on any system.
        if (GetParam().needsCp1252 && platform::AnsiCodec::system().codePage() != "CP1252")
            GTEST_SKIP() << "the printer code page is " << platform::AnsiCodec::system().codePage().constData();
    }
};

TEST_P(StoredText, InAParameterFileLoadsBackExactlyOrIsRefusedWhenSaved)
{
    for (const ParamFileKey& key : textKeys()) {
        SCOPED_TRACE(std::string(key.key));
        ShownControls shown = distinctControls();
        // One key at a time carries the awkward value while its neighbours keep their distinct
        // ones. A value that broke out of its line would change or remove one of those.
        shown[nameOf(key.control)].text = GetParam().value;
        ParamSave why;
        const std::optional<QByteArray> text = ParamFileText(QStringLiteral("qH5N"), false, shown, writeRules(), why);
        if (!GetParam().stored) {
            EXPECT_FALSE(text.has_value());
            // The refusal names the key as written in the file, not the control.
            EXPECT_EQ(why.key, nameOf(key.key));
            EXPECT_EQ(why.refusal, LoadRefusal::BadCharacter);
            continue;
        }
        ASSERT_TRUE(text.has_value()) << SaveRefusalMessage(why).toStdString();
        // Reads with the same rules as the save, so a value that was let out but would be refused
        // on the way in fails here.
        const ParamLoad load = ReadParamFile(*text, QStringLiteral("qH5N"), emptyControls(), writeRules());
        ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
        // The value itself, and no other key changed.
        expectEveryKeyAlike(applied(emptyControls(), load), shown);
    }
}

TEST_P(StoredText, InADefaultSetLoadsBackExactlyOrIsRefusedAndNeverTouchesAnotherModelsSet)
{
    const QString path = folders.exe + QStringLiteral("DefaultSettings.ini");
    ParamSave why;
    // The other model's set is saved first. sectionBytes takes the first [U570] in the file, and
    // one row stores just that text as a value in the qR5A section, so the real header has to
    // stand ahead of it.
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("U570"), otherModelsControls(), writeRules(), why));
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("qR5A"), distinctControls(), writeRules(), why));
    for (const ParamFileKey& key : textKeys()) {
        SCOPED_TRACE(std::string(key.key));
        // Taken anew for each key, since every accepted save changes the file and seals the
        // passwords again.
        const QByteArray before = bytesOf(path);
        ShownControls shown = distinctControls();
        shown[nameOf(key.control)].text = GetParam().value;
        const bool saved = SaveDefaultSet(path, QStringLiteral("qR5A"), shown, writeRules(), why);
        const QByteArray after = bytesOf(path);
        EXPECT_EQ(sectionBytes(after, "U570"), sectionBytes(before, "U570"));
        // Checked whether or not the save was accepted. Equal bytes prove the section was not
        // touched; reading it also proves that the new text elsewhere does not mislead the parser.
        const ParamLoad other = ReadDefaultSettings(after, QStringLiteral("U570"), emptyControls(), writeRules());
        ASSERT_TRUE(other.ok()) << LoadRefusalMessage(other).toStdString();
        expectEveryKeyAlike(applied(emptyControls(), other), otherModelsControls());
        if (!GetParam().stored) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(why.key, nameOf(key.key));
            // A refusal has to come before anything is written: the whole file is compared, not
            // just the section.
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_TRUE(saved) << SaveRefusalMessage(why).toStdString();
        const ParamLoad load = ReadDefaultSettings(after, QStringLiteral("qR5A"), emptyControls(), writeRules());
        ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
        ShownControls expected = shown;
        // An empty page-two value changes nothing when a default set is loaded.
        if (nameOf(key.key).startsWith(QLatin1String("page2_")) && GetParam().value.isEmpty())
            expected[nameOf(key.control)].text.clear();
        expectEveryKeyAlike(applied(emptyControls(), load), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredText, ::testing::ValuesIn(kStoredTexts),
                         [](const ::testing::TestParamInfo<StoredTextCase>& info) { return CaseName(info.param.name); });

TEST_F(ParamFiles, AModelNameThatWouldBreakTheFileIsRefused)
{
    ParamSave why;
    // The first name would add a line with a key of its own, the second would close a section
    // header early, and the third leaves the section without a name. A parameter file carries the
    // model in its _PrintMode line and a default set in the header, so both ways of saving must
    // refuse.
    for (const QString& model : {QStringLiteral("qH5N\r\n_DHCP=2"), QStringLiteral("a]b"), QStringLiteral("")}) {
        EXPECT_FALSE(ParamFileText(model, false, distinctControls(), {}, why).has_value());
        EXPECT_FALSE(SaveDefaultSet(folders.exe + QStringLiteral("DefaultSettings.ini"), model, distinctControls(), {}, why));
    }
    // The refused saves must not even leave an empty file behind.
    EXPECT_FALSE(QFile::exists(folders.exe + QStringLiteral("DefaultSettings.ini")));
}

// ---- Files of the earlier program in the system code page ----

TEST_F(ParamFiles, AParameterFileInTheSystemCodePageLoads)
{
    // The bytes expected below are those of code page 1252; under another one the letters would be
    // encoded differently or not at all.
    if (platform::AnsiCodec::system().codePage() != "CP1252")
        GTEST_SKIP() << "the printer code page is " << platform::AnsiCodec::system().codePage().constData();
    ShownControls shown = distinctControls();
    shown[QStringLiteral("txtWName")].text = QStringLiteral("Café");
    shown[QStringLiteral("txtBTName")].text = QStringLiteral("Straße");
    const QByteArray utf8 = fileText(shown);
    // fileText gives UTF-8. Encoding it again yields the same file as a program writing in the
    // code page would have left it.
    const std::optional<QByteArray> ansi = platform::AnsiCodec::system().encode(QString::fromUtf8(utf8));
    ASSERT_TRUE(ansi.has_value());
    // Makes sure the input is what the test needs: a single E9 followed by CR is not valid UTF-8,
    // so the reader has to fall back to the code page.
    ASSERT_TRUE(ansi->contains("_WName=Caf\xE9\r\n"));
    const ParamLoad load = ReadParamFile(*ansi, QStringLiteral("qH5N"), emptyControls(), writeRules());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    expectEveryKeyAlike(applied(emptyControls(), load), shown);
}

TEST_F(ParamFiles, ADefaultSetSavedIntoAFileInTheCodePageKeepsTheFileAndTheOtherSectionsAsTheyWere)
{
    if (platform::AnsiCodec::system().codePage() != "CP1252")
        GTEST_SKIP() << "the printer code page is " << platform::AnsiCodec::system().codePage().constData();
    const QString path = folders.exe + QStringLiteral("DefaultSettings.ini");
    // The lone E9 keeps the file from being valid UTF-8. The pairs C3 A9 would be one letter in
    // UTF-8 but are two in code page 1252, so a save that decoded them the wrong way would not
    // write back the same bytes.
    const QByteArray other = "[Old]\r\n_WName=Caf\xE9\r\nB=\xC3\xA9t\xC3\xA9\r\n";
    writeBytes(path, other);
    ShownControls shown = distinctControls();
    shown[QStringLiteral("txtWName")].text = QStringLiteral("Ñandú");
    ParamSave why;
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("qR5A"), shown, writeRules(), why)) << SaveRefusalMessage(why).toStdString();
    const QByteArray after = bytesOf(path);
    EXPECT_EQ(sectionBytes(after, "Old"), sectionBytes(other, "Old"));
    // The new value is written in the file's own encoding, one byte for each accented letter. The
    // literal is split because the a after D1 is a hex digit and would be read as part of the
    // escape.
    EXPECT_TRUE(after.contains("_WName=\xD1" "and\xFA\r\n"));
    const ParamLoad load = ReadDefaultSettings(after, QStringLiteral("qR5A"), emptyControls(), writeRules());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    expectEveryKeyAlike(applied(emptyControls(), load), shown);
    // A name the code page lacks is refused, and the file stays as it is.
    shown[QStringLiteral("txtWName")].text = QStringLiteral("中文");
    // No text rule is passed, so this refusal comes from the encoding itself and not from the
    // window's check.
    EXPECT_FALSE(SaveDefaultSet(path, QStringLiteral("qR5A"), shown, {}, why));
    EXPECT_EQ(why.key, QStringLiteral("_WName"));
    EXPECT_EQ(bytesOf(path), after);
}

// ---- Default sets ----

TEST_F(ParamFiles, ADefaultSetRoundTripsAndLeavesOtherSectionsAlone)
{
    ShownControls shown = distinctControls();
    shown[QStringLiteral("txt2PageWidth")].text = QStringLiteral("72");
    const QString path = folders.exe + QStringLiteral("DefaultSettings.ini");
    // The section to be saved lies between two others and already holds one known key and one line
    // the program does not know, so replacing, adding and keeping are all exercised in one save.
    const QByteArray existing = "[Other]\r\nkeep=1\r\n\r\n[qR5A]\r\n_Ribbon=0\r\nmine=yes\r\n\r\n[Last]\r\nx=2\r\n";
    writeBytes(path, existing);
    ParamSave why;
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("qR5A"), shown, {}, why)) << SaveRefusalMessage(why).toStdString();
    const QByteArray text = bytesOf(path);
    // _Ribbon still comes right after the header, so its value was replaced where it stood. The
    // checks below add that the unknown line survives, that new keys went in ahead of the blank
    // line before [Last], and that no second _Ribbon was appended.
    EXPECT_TRUE(text.startsWith("[Other]\r\nkeep=1\r\n\r\n[qR5A]\r\n_Ribbon="));
    EXPECT_TRUE(text.contains("mine=yes\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n\r\n[Last]\r\nx=2\r\n"));
    EXPECT_EQ(text.count("_Ribbon="), 1);

    const ParamLoad load = ReadDefaultSettings(text, QStringLiteral("qR5A"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    const ShownControls back = applied(emptyControls(), load);
    EXPECT_EQ(back[QStringLiteral("txt2PageWidth")].text, QStringLiteral("72"));
    expectEveryKeyAlike(back, shown);
    // A second save of the same model (its name in other letter case) replaces the values in place.
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("QR5A"), shown, {}, why));
    // Drops the two password lines, because sealing the same password twice gives different text
    // and a plain comparison would fail.
    const auto withoutPasswords = [](const QByteArray& bytes) {
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeIf([](const QByteArray& l) { return l.startsWith("_BTPWD=") || l.startsWith("_WPWD="); });
        return lines.join('\n');
    };
    // The same but for the passwords, protected anew each time.
    EXPECT_EQ(QString::fromUtf8(withoutPasswords(bytesOf(path))), QString::fromUtf8(withoutPasswords(text)));
}

TEST_F(ParamFiles, ADamagedSectionRefusesOnlyItsOwnModelsSetAndNamesTheLine)
{
    const QString path = folders.exe + QStringLiteral("DefaultSettings.ini");
    ParamSave why;
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("qR5A"), distinctControls(), {}, why));
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("U570"), otherModelsControls(), {}, why));
    // Three kinds of damage: a control character inside a key line, a line without an equals sign
    // and a header that is not closed. The last one must not be taken for the start of the U570
    // section, which still has to load.
    for (const QByteArray& stray : {QByteArray("bt\x01_DHCP=2"), QByteArray("garbage"), QByteArray("[U570")}) {
        SCOPED_TRACE(stray.toStdString());
        QByteArray bytes = bytesOf(path);
        const qsizetype header = bytes.indexOf("[qR5A]\r\n");
        ASSERT_GE(header, 0);
        // The header with its CR LF is 8 bytes long, so the stray line becomes the first one of
        // the section.
        const qsizetype at = header + 8;
        const QByteArray sound = bytes;
        bytes.insert(at, stray + "\r\n");
        const int line = int(bytes.left(at).count('\n')) + 1;
        writeBytes(path, bytes);

        const ParamLoad damagedSet = ReadDefaultSettings(bytes, QStringLiteral("qR5A"), emptyControls());
        EXPECT_EQ(damagedSet.refusal, LoadRefusal::Damaged);
        EXPECT_EQ(damagedSet.line, line);
        EXPECT_TRUE(damagedSet.values.empty());

        // Damage is judged section by section: the same bytes that refuse one model load in full
        // for the other.
        const ParamLoad other = ReadDefaultSettings(bytes, QStringLiteral("U570"), emptyControls());
        ASSERT_TRUE(other.ok()) << LoadRefusalMessage(other).toStdString();
        expectEveryKeyAlike(applied(emptyControls(), other), otherModelsControls());

        // The other model's set is saved; the damaged section stays byte for byte.
        ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("U570"), otherModelsControls(), {}, why))
            << SaveRefusalMessage(why).toStdString();
        EXPECT_EQ(sectionBytes(bytesOf(path), "qR5A"), sectionBytes(bytes, "qR5A"));
        // The damaged model's own save names the line and writes nothing.
        const QByteArray before = bytesOf(path);
        EXPECT_FALSE(SaveDefaultSet(path, QStringLiteral("qR5A"), distinctControls(), {}, why));
        // Still the line computed before the U570 save, so that save must not have moved the
        // damaged section within the file.
        EXPECT_EQ(why.line, line);
        EXPECT_EQ(bytesOf(path), before);
        // Takes the stray line out again, so the next round has a single fault and its line number
        // is right.
        writeBytes(path, sound);
    }
}

TEST_F(ParamFiles, ADefaultSetWithoutPageTwoKeysLeavesThoseControlsAlone)
{
    const QString path = folders.exe + QStringLiteral("DefaultSettings.ini");
    ParamSave why;
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("qR5A"), distinctControls(), {}, why));
    QList<QByteArray> lines = bytesOf(path).split('\n');
    // Removes the page-two lines from a complete set. A parameter file with missing keys would be
    // refused, but a default set is allowed to lack these.
    lines.removeIf([](const QByteArray& l) { return l.startsWith("page2_"); });
    const ParamLoad load = ReadDefaultSettings(lines.join('\n'), QStringLiteral("qR5A"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    for (const LoadedValue& v : load.values) {
        for (const char* pageTwo : {"cmbPrintMode", "cmbRiband", "txtl2Density", "txt2PageWidth", "txt2HeatTime"})
            EXPECT_NE(v.control, QLatin1String(pageTwo));
    }
    // Nine keys begin with page2_, more than the five controls looked for above. Adding or
    // removing such a key means changing this number.
    EXPECT_EQ(load.values.size(), kDefaultSettingsKeys.size() - 9);
}

TEST_F(ParamFiles, AModelWithoutADefaultSetLoadsNothing)
{
    // The section exists, but with an empty _Ribbon and a single other key it counts as no set at
    // all. That is reported through nothingToLoad, the same answer as for a model without a
    // section.
    const QByteArray text = "[qR5A]\r\n_Ribbon=\r\n_ZPrintMode=1\r\n";
    const ParamLoad none = ReadDefaultSettings(text, QStringLiteral("qR5A"), distinctControls());
    EXPECT_TRUE(none.nothingToLoad);
    EXPECT_TRUE(none.values.empty());
    EXPECT_TRUE(ReadDefaultSettings(text, QStringLiteral("qH5N"), distinctControls()).nothingToLoad);
    // A file that is no text is never rewritten.
    const QString path = folders.exe + QStringLiteral("DefaultSettings.ini");
    // The length is given because the literal contains NUL bytes. After the two-byte order mark
    // seven bytes follow, an odd number, so the last UTF-16 unit is incomplete and the file cannot
    // be decoded.
    const QByteArray odd("\xFF\xFE[\0a\0]\0x", 9);
    writeBytes(path, odd);
    ParamSave why;
    EXPECT_FALSE(SaveDefaultSet(path, QStringLiteral("qR5A"), distinctControls(), {}, why));
    // The flag tells a file that could not be read as text from a value that was refused, and the
    // bytes on disk must be the same as before.
    EXPECT_TRUE(why.damaged);
    EXPECT_EQ(bytesOf(path), odd);
}

} // namespace

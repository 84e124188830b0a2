// Parameter files and default sets: every key round trip, protected passwords, refusals that load nothing.
#include "case_name.h"
#include "mainwindow/param_files.h"

#include "platform/secret_protection.h"
#include "../private_folders.h"

#include <gtest/gtest.h>

#include <QDir>

#include <ostream>
#include <string>

namespace
{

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
            c.index = i % 12;
            break;
        case FileValueKind::Text:
            c.text = QStringLiteral("v%1").arg(i);
            break;
        case FileValueKind::Password:
            c.text = key.key == "_BTPWD" ? QStringLiteral("4321") : QStringLiteral("wifi key 9");
            break;
        }
        shown.insert(nameOf(key.control), c);
        ++i;
    }
    return shown;
}

// The loaded values as the controls would show them afterwards.
ShownControls applied(ShownControls shown, const ParamLoad& load)
{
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
        c.index = -1;
        c.text.clear();
    }
    return shown;
}

QByteArray fileText(const ShownControls& shown, const QString& model = QStringLiteral("qH5N"), bool inch = false)
{
    QString error;
    const std::optional<QByteArray> text = ParamFileText(model, inch, shown, &error);
    EXPECT_TRUE(text.has_value()) << error.toStdString();
    return text.value_or(QByteArray());
}

class ParamFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folders.valid()); }

    PrivateFolders folders;
};

// Every key's control shows in `back` what it shows in `shown`.
void expectEveryKeyAlike(const ShownControls& back, const ShownControls& shown)
{
    for (const ParamFileKey& key : kDefaultSettingsKeys) {
        const QString control = nameOf(key.control);
        EXPECT_EQ(back[control].index, shown[control].index) << key.key;
        EXPECT_EQ(back[control].text, shown[control].text) << key.key;
    }
}

TEST_F(ParamFiles, RoundTripOfEveryKeyOfEveryPage)
{
    const ShownControls shown = distinctControls();
    const QByteArray text = fileText(shown);
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    EXPECT_EQ(load.values.size(), kDefaultSettingsKeys.size());
    expectEveryKeyAlike(applied(emptyControls(), load), shown);
    EXPECT_TRUE(load.unreadablePasswords.isEmpty());
}

TEST_F(ParamFiles, WritesTheKeysInFileOrderWithTheBluetoothKeysAfterThePageTwoKeys)
{
    const QStringList lines = QString::fromUtf8(fileText(distinctControls(), QStringLiteral("qH5N"), true))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(3 + kDefaultSettingsKeys.size()));
    EXPECT_EQ(lines[0], QStringLiteral("[ParaConfig]"));
    EXPECT_EQ(lines[1], QStringLiteral("_PrintMode=qH5N"));
    EXPECT_EQ(lines[2], QStringLiteral("_Unit=inch"));
    QStringList keys;
    for (qsizetype i = 3; i < lines.size(); ++i)
        keys << lines[i].section(u'=', 0, 0);
    const qsizetype heatTime = keys.indexOf(QStringLiteral("page2_txt2HeatTime"));
    EXPECT_EQ(keys.indexOf(QStringLiteral("_BTName")), heatTime + 1);
    EXPECT_EQ(keys.indexOf(QStringLiteral("_BTPWD")), heatTime + 2);
    EXPECT_EQ(keys.indexOf(QStringLiteral("_DHCP")), heatTime + 3);
    EXPECT_TRUE(keys.contains(QStringLiteral("_DColumnOffse")));
    EXPECT_TRUE(keys.contains(QStringLiteral("page2_txt2PageWidtht")));
}

TEST_F(ParamFiles, PasswordsAreNeverWrittenInClear)
{
    const QByteArray text = fileText(distinctControls());
    EXPECT_FALSE(text.contains("4321"));
    EXPECT_FALSE(text.contains("wifi key 9"));
    EXPECT_TRUE(text.contains(QByteArray("_BTPWD=") + platform::kProtectedSecretMarker));
    EXPECT_TRUE(text.contains(QByteArray("_WPWD=") + platform::kProtectedSecretMarker));
}

TEST_F(ParamFiles, AFileWithClearPasswordsLoadsThemAndIsSavedProtected)
{
    ShownControls shown = distinctControls();
    QByteArray text = fileText(shown);
    // An earlier version's file: the same keys, the passwords in clear.
    QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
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

    const QByteArray again = fileText(back);
    EXPECT_FALSE(again.contains("1234"));
    EXPECT_FALSE(again.contains("clear wifi"));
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
    qputenv("LOCALAPPDATA", QFile::encodeName(other));
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), distinctControls());
    qputenv("LOCALAPPDATA", QFile::encodeName(folders.data));
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    EXPECT_EQ(load.unreadablePasswords, (QStringList{QStringLiteral("_BTPWD"), QStringLiteral("_WPWD")}));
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
    altered[altered.size() - 3] = altered[altered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(platform::unprotectSecret(altered).has_value());
    EXPECT_FALSE(platform::unprotectSecret(QStringLiteral("abcd")).has_value());
    const QFileInfo key(platform::secretKeyPath());
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// ---- Files that load nothing ----

struct RefusalCase {
    const char* name;
    // Changes the good file's text.
    QByteArray (*damage)(const QByteArray& good);
    LoadRefusal refusal;
    const char* key; // the key named, or "" for the file as a whole
    bool namesLine;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray replaceLine(const QByteArray& good, const char* key, const char* line)
{
    QList<QByteArray> lines = good.split('\n');
    for (QByteArray& l : lines) {
        if (l.startsWith(QByteArray(key) + '='))
            l = QByteArray(line) + '\r';
    }
    return lines.join('\n');
}

const RefusalCase kRefusals[] = {
    {"cut off in the middle", [](const QByteArray& g) { return g.left(g.indexOf("\r\n", g.size() / 2) + 2); },
     LoadRefusal::MissingKey, "", false},
    {"cut off inside a key", [](const QByteArray& g) { return g.left(g.indexOf("_WSN1") + 3); },
     LoadRefusal::Damaged, "", true},
    {"cut off before the last key", [](const QByteArray& g) { return g.left(g.lastIndexOf("_WGate4")); },
     LoadRefusal::MissingKey, "_WGate4", false},
    {"a NUL byte", [](const QByteArray& g) { QByteArray b = g; b[40] = '\0'; return b; }, LoadRefusal::Damaged, "",
     true},
    {"bytes that are no text", [](const QByteArray& g) { return g + "\xC3\x28\xFF\r\n"; }, LoadRefusal::Damaged, "",
     false},
    {"a line that is no key", [](const QByteArray& g) { return replaceLine(g, "_Density", "garbage"); },
     LoadRefusal::Damaged, "", true},
    {"no parameter section", [](const QByteArray& g) { QByteArray b = g; return b.replace("[ParaConfig]", "[Other]"); },
     LoadRefusal::Damaged, "", false},
    {"another model", [](const QByteArray& g) { return replaceLine(g, "_PrintMode", "_PrintMode=qR5A"); },
     LoadRefusal::OtherModel, "_PrintMode", true},
    {"an index that is no number", [](const QByteArray& g) { return replaceLine(g, "_Speed", "_Speed=fast"); },
     LoadRefusal::BadIndex, "_Speed", true},
    {"an index beyond the list", [](const QByteArray& g) { return replaceLine(g, "_Parity", "_Parity=12"); },
     LoadRefusal::IndexOutOfList, "_Parity", true},
    {"an index below none", [](const QByteArray& g) { return replaceLine(g, "_WMOD", "_WMOD=-2"); },
     LoadRefusal::IndexOutOfList, "_WMOD", true},
    {"a quote in a text", [](const QByteArray& g) { return replaceLine(g, "_WName", "_WName=a\"b"); },
     LoadRefusal::BadCharacter, "_WName", true},
    {"a text longer than its edit", [](const QByteArray& g) { return replaceLine(g, "_BTName", "_BTName=12345678901234567"); },
     LoadRefusal::TooLong, "_BTName", true},
    {"a character its edit never types", [](const QByteArray& g) { return replaceLine(g, "_IP1", "_IP1=1#2"); },
     LoadRefusal::BadCharacter, "_IP1", true},
    {"a number outside its range", [](const QByteArray& g) { return replaceLine(g, "_Density", "_Density=31"); },
     LoadRefusal::OutOfRange, "_Density", true},
    {"too large a file", [](const QByteArray& g) { return g + QByteArray(kMaxParamFileBytes, ';'); },
     LoadRefusal::Damaged, "", false},
};

class ParamFileRefusals : public ParamFiles, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ParamFileRefusals, LoadNothingAndNameTheLine)
{
    ShownControls shown = distinctControls();
    shown[QStringLiteral("txtBTName")].maxLength = 16;
    const QByteArray good = fileText(shown);
    const LoadRules rules{
        .chars = [](const QString& control, QChar c) {
            return !control.startsWith(QLatin1String("txtIP")) || c.isLetterOrNumber() || c == u'.';
        },
        .range = [](const QString& control, const QString& text) {
            return control != QLatin1String("txtDensity") || text.toInt() <= 30;
        },
        .text = {}};
    const ParamLoad load = ReadParamFile(GetParam().damage(good), QStringLiteral("qH5N"), shown, rules);
    EXPECT_EQ(load.refusal, GetParam().refusal);
    EXPECT_TRUE(load.values.empty());
    if (*GetParam().key != '\0') {
        EXPECT_EQ(load.key, QLatin1String(GetParam().key));
    }
    EXPECT_EQ(load.line > 0, GetParam().namesLine) << load.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamFileRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return CaseName(info.param.name); });

TEST_F(ParamFiles, TheUnitKeySelectsInchesUnlessItSaysMm)
{
    const ShownControls shown = distinctControls();
    EXPECT_EQ(ReadParamFile(fileText(shown, QStringLiteral("qH5N"), true), QStringLiteral("qH5N"), shown).inch, true);
    EXPECT_EQ(ReadParamFile(fileText(shown, QStringLiteral("qH5N"), false), QStringLiteral("qH5N"), shown).inch, false);
    QByteArray noUnit = fileText(shown);
    noUnit = replaceLine(noUnit, "_Unit", ";");
    EXPECT_EQ(ReadParamFile(noUnit, QStringLiteral("qH5N"), shown).inch, true);
}

TEST_F(ParamFiles, AnEmptyCutterRetreatSelectsTheFirstItemAndAControlCodeBeyondTheListIsLeftOut)
{
    const ShownControls shown = distinctControls();
    QByteArray text = replaceLine(fileText(shown), "cmbCutterRetreat", "cmbCutterRetreat=");
    text = replaceLine(text, "_DControlCodes", "_DControlCodes=40");
    const ParamLoad load = ReadParamFile(text, QStringLiteral("qH5N"), shown);
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    const ShownControls back = applied(emptyControls(), load);
    EXPECT_EQ(back[QStringLiteral("cmbCutterRetreat")].index, 0);
    EXPECT_EQ(back[QStringLiteral("cmbDControlCodes")].index, -1); // not applied
}

TEST(ParamFileNames, TheSavedNameEndsInPrt)
{
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/set.txt")), QStringLiteral("/tmp/a/set.prt"));
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/set")), QStringLiteral("/tmp/a/set.prt"));
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/set.PRT")), QStringLiteral("/tmp/a/set.PRT"));
    EXPECT_EQ(ParamFileSaveName(QStringLiteral("/tmp/a/my.set.txt")), QStringLiteral("/tmp/a/my.set.prt"));
}

// ---- Default sets ----

TEST_F(ParamFiles, ADefaultSetRoundTripsAndLeavesOtherSectionsAlone)
{
    ShownControls shown = distinctControls();
    shown[QStringLiteral("txt2PageWidth")].text = QStringLiteral("72");
    const QByteArray existing = "[Other]\r\nkeep=1\r\n\r\n[qR5A]\r\n_Ribbon=0\r\nmine=yes\r\n\r\n[Last]\r\nx=2\r\n";
    QString error;
    const std::optional<QByteArray> text = DefaultSettingsText(existing, QStringLiteral("qR5A"), shown, &error);
    ASSERT_TRUE(text.has_value()) << error.toStdString();
    const QString t = QString::fromUtf8(*text);
    EXPECT_TRUE(t.startsWith(QStringLiteral("[Other]\r\nkeep=1\r\n\r\n[qR5A]\r\n_Ribbon=")));
    EXPECT_TRUE(t.contains(QStringLiteral("mine=yes\r\n\r\n[Last]\r\nx=2\r\n")));
    EXPECT_EQ(t.count(QStringLiteral("_Ribbon=")), 1);

    const ParamLoad load = ReadDefaultSettings(*text, QStringLiteral("qR5A"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    const ShownControls back = applied(emptyControls(), load);
    EXPECT_EQ(back[QStringLiteral("txt2PageWidth")].text, QStringLiteral("72"));
    expectEveryKeyAlike(back, shown);
    // A second save of the same model replaces the section, the order of the sections stays.
    const std::optional<QByteArray> again = DefaultSettingsText(*text, QStringLiteral("QR5A"), shown, &error);
    ASSERT_TRUE(again.has_value());
    // The same but for the passwords, protected anew each time.
    const auto withoutPasswords = [](const QByteArray& bytes) {
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeIf([](const QByteArray& l) { return l.startsWith("_BTPWD=") || l.startsWith("_WPWD="); });
        return lines.join('\n');
    };
    EXPECT_EQ(QString::fromUtf8(withoutPasswords(*again)), QString::fromUtf8(withoutPasswords(*text)));
}

TEST_F(ParamFiles, ADefaultSetWithoutPageTwoKeysLeavesThoseControlsAlone)
{
    const std::optional<QByteArray> text = DefaultSettingsText({}, QStringLiteral("qR5A"), distinctControls(), nullptr);
    ASSERT_TRUE(text.has_value());
    QList<QByteArray> lines = text->split('\n');
    lines.removeIf([](const QByteArray& l) { return l.startsWith("page2_"); });
    const ParamLoad load = ReadDefaultSettings(lines.join('\n'), QStringLiteral("qR5A"), emptyControls());
    ASSERT_TRUE(load.ok()) << LoadRefusalMessage(load).toStdString();
    for (const LoadedValue& v : load.values) {
        for (const char* pageTwo : {"cmbPrintMode", "cmbRiband", "txtl2Density", "txt2PageWidth", "txt2HeatTime"})
            EXPECT_NE(v.control, QLatin1String(pageTwo));
    }
    EXPECT_EQ(load.values.size(), kDefaultSettingsKeys.size() - 9);
}

TEST_F(ParamFiles, AModelWithoutADefaultSetLoadsNothing)
{
    const QByteArray text = "[qR5A]\r\n_Ribbon=\r\n_ZPrintMode=1\r\n";
    const ParamLoad none = ReadDefaultSettings(text, QStringLiteral("qR5A"), distinctControls());
    EXPECT_TRUE(none.nothingToLoad);
    EXPECT_TRUE(none.values.empty());
    EXPECT_TRUE(ReadDefaultSettings(text, QStringLiteral("qH5N"), distinctControls()).nothingToLoad);
    // A damaged file is never rewritten.
    QString error;
    EXPECT_FALSE(DefaultSettingsText(QByteArray("[a]\r\nx\0y\r\n", 10), QStringLiteral("qR5A"), distinctControls(),
                                     &error)
                     .has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

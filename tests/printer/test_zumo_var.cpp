// Tests of the printer-state object: creation, the settings store files, refused model names, user options.
#include "test_zumo_var_fixture.h"

#include "../debug_mode_for_test.h"

#include "core/cmds_library.h"
#include "core/mdlStartUp.h"
#include "core/text_provider.h"
#include "platform/ini_file.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QDirIterator>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives TZumoVar objects against real files in per-test folders and checks what they leave on
// disk as well as what they return. A typical test calls startGlobals, writes input files, builds
// the object (construction already picks paths, creates files and fills in defaults), then reads
// the result back through the object, platform::IniFile or raw bytes. Input must therefore be in
// place before the object is built, unless the test is about a later change. The last tests swap
// the command library's function pointers for fakes that log into globals, so those pointers are
// reset afterwards.
QStringList filesUnder(const QString& dir)
{
    // Folders and hidden entries are listed too, so a stray empty folder shows up as well as a
    // stray file. The sort is needed because QDirIterator promises no order and callers compare
    // two listings for equality.
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Latin-1 maps each byte to one character, so no input is lost to decoding. Dropping CR lets CRLF
// and LF text compare equal; text that ends in a line end yields one last empty entry, which the
// caller has to skip.
QStringList lines(const QByteArray& bytes)
{
    QStringList out;
    for (const QByteArray& line : bytes.split('\n'))
        out << QString::fromLatin1(line).remove(u'\r');
    return out;
}

}  // namespace

// ---- Creation ----

TEST_F(ZumoVarTest, CreationMakesTheStoreFilesAndSetsTheFixedValues)
{
    startGlobals();
    CreateZumoVar();
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(ZumoVar, nullptr);
    TZumoVar& z = *ZumoVar;

    EXPECT_EQ(z.PrtInfoFile, exe + QStringLiteral("PrtInfo.ini"));
    EXPECT_TRUE(QFileInfo(exe + QStringLiteral("PrtInfo.ini")).isFile());
    EXPECT_TRUE(QFileInfo(exe + QStringLiteral("PrtConfig_User.ini")).isFile());
    // Creation makes this file but puts nothing in it, unlike the system option file, which
    // receives default keys.
    EXPECT_TRUE(readFile(exe + QStringLiteral("PrtConfig_User.ini")).isEmpty());
    EXPECT_EQ(z.SysPmFile, sysPmPath());
    EXPECT_TRUE(QFileInfo(sysPmPath()).isFile());
    EXPECT_EQ(z.DefaultSettingsFile, exe + QStringLiteral("DefaultSettings.ini"));
    EXPECT_FALSE(QFileInfo::exists(z.DefaultSettingsFile));  // written only by the default sets

    EXPECT_EQ(z.DensityMax, 30);
    EXPECT_EQ(z.DensityMin, 0);
    EXPECT_EQ(z.LayoutStyle, 1);
    EXPECT_EQ(z.MaxFileNameLen, 31);
    EXPECT_EQ(z.BuzzerReadOk, 0);
    EXPECT_EQ(z.BtOptionWords[0], QStringLiteral("enable"));
    EXPECT_EQ(z.BtOptionWords[5], QStringLiteral("disable"));
    EXPECT_TRUE(z.PrintModeValues.isEmpty());
    EXPECT_NE(z.DevPrt, nullptr);
    EXPECT_TRUE(z.MsgQueue.isEmpty());
    EXPECT_EQ(z.FactoryMode, 0);

    // These strings are the section, key and file names used on disk. Changing one would make
    // values already stored under the old name unreachable, so the literals are spelled out here
    // instead of being taken from the object.
    const std::vector<std::pair<QString, const char*>> names = {
        {z.Is1Section, "__Is1"},
        {z.Is1DateKey, "__Is1Date"},
        {z.PrtInfoT1Section, "T1"},
        {z.DefPrtKey, "DefPrt"},
        {z.DefLangIdKey, "DefLangID"},
        {z.OtaDelayKey, "DownFirmwareOtaDelay"},
        {z.OpenPortSection, "PrtInfo_OpenPort"},
        {z.OpenPortResKey, "OpenPortRes"},
        {z.PrtNameSection, "PrtInfo_PrtName"},
        {z.PrtNameResKey, "Get_PrtName_Res"},
        {z.ZHeadClosePrtListFile, "PrinterList_ZHeadClose.txt"},
        {z.SysPmSection, "SysPm"},
        {z.LastSelPrtNameKey, "LastSelPrtName"},
        {z.FwVerUrlKey, "PFwVServiceUrlAddr"},
        {z.FwCheckOnRunKey, "CheckPrtFwVerWhenRun"},
        {z.FwCheckOnSelPrtKey, "CheckPrtFwVerWhenSelPrt"},
        {z.LastPrtPortSection, "SysPm_LastPrtPort"},
    };
    for (const auto& [field, expected] : names)
        EXPECT_EQ(field, QLatin1String(expected));
}

// Comparing the pointer, not just testing it for null, shows that a second CreateZumoVar neither
// replaces nor reallocates the object, so references held elsewhere stay valid. FreeZumoVar must
// also reset the global, otherwise the second call would free the same object twice.
TEST_F(ZumoVarTest, CreateAndFreeKeepOneInstanceAndEmptyTheReference)
{
    startGlobals();
    CreateZumoVar();
    TZumoVar* first = ZumoVar;
    ASSERT_NE(first, nullptr);
    CreateZumoVar();
    EXPECT_EQ(ZumoVar, first);
    FreeZumoVar();
    EXPECT_EQ(ZumoVar, nullptr);
    FreeZumoVar();  // nothing to free
    EXPECT_EQ(ZumoVar, nullptr);
}

TEST_F(ZumoVarTest, FactoryModeFollowsOnlyTheFirstArgument)
{
    struct Case {
        QStringList arguments;
        std::uint8_t factory;
    };
    // The second row has the right word in the wrong position and the third the right position in
    // the wrong letter case; both must give 0, as must an empty argument list.
    const Case cases[] = {
        {{QStringLiteral("-Factory")}, 1},
        {{QStringLiteral("-CN"), QStringLiteral("-Factory")}, 0},
        {{QStringLiteral("-factory")}, 0},
        {{}, 0},
    };
    startGlobals();
    for (const Case& c : cases) {
        // The global outlives an iteration, so it is cleared here; otherwise the 1 set by the
        // first row could still be there for the rows that expect 0.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        ::FactoryMode = 0;
        // StartUp has to run before the object is built, because the object's own FactoryMode is
        // checked straight after construction.
        StartUp(c.arguments);
        TZumoVar z;
        EXPECT_EQ(z.FactoryMode, c.factory);
        ShutDown();
    }
}

TEST_F(ZumoVarTest, WithoutAnyUserDataFolderNothingIsWrittenToTheWorkingFolder)
{
    // No global state object: no edition, no brand folder.
    const QString cwd = QDir::currentPath();
    // With an empty folder path, a file name alone would resolve against the working folder.
    // Moving that to home, which is listed at the end, makes such a write visible.
    ASSERT_TRUE(QDir::setCurrent(home));
    {
        // The inner block destroys the object before the folder is listed, so anything its
        // destructor wrote would be found too.
        TZumoVar z;
        EXPECT_TRUE(z.SysPmFile.isEmpty());
        EXPECT_EQ(z.FwVerServiceUrl, QLatin1String(kFwVerServiceUrl));
        EXPECT_FALSE(z.WriteSysPmValue(z.SysPmSection, z.LastSelPrtNameKey, QStringLiteral("qR5Y")));
        EXPECT_TRUE(z.ReadSysPmValue(z.SysPmSection, z.LastSelPrtNameKey).isEmpty());
        // The model name is a usable one, so the failed write below comes from the missing data
        // folder and not from a refused name.
        z.SetCurPrtName(QStringLiteral("U570"));
        EXPECT_FALSE(z.WriteUserCfgValue(QLatin1String(kDplModuleStyleAName), QLatin1String(kDplModuleStyleAId),
                                         QStringLiteral("1")));
    }
    EXPECT_TRUE(filesUnder(home).isEmpty()) << filesUnder(home).join(u' ').toStdString();
    // The working folder belongs to the whole process and has to be put back for later tests. The
    // checks since the change are non-fatal, so this line is reached even when one fails.
    QDir::setCurrent(cwd);
}

// ---- System options ----

TEST_F(ZumoVarTest, AFreshSystemOptionFileGetsEveryKeyWithItsDefault)
{
    startGlobals();
    // Building the object is what writes the file; the IniFile below must be opened afterwards to
    // see the keys.
    TZumoVar z;
    platform::IniFile ini(sysPmPath());
    // A list comparison is sensitive to order, so this fixes the order in which the defaults are
    // written as well as their names.
    EXPECT_EQ(ini.keys(QStringLiteral("SysPm")),
              (QStringList{QStringLiteral("LastSelPrtName"), QStringLiteral("PFwVServiceUrlAddr"),
                           QStringLiteral("CheckPrtFwVerWhenRun"), QStringLiteral("CheckPrtFwVerWhenSelPrt")}));
    EXPECT_EQ(ini.readString(QStringLiteral("SysPm"), QStringLiteral("PFwVServiceUrlAddr")),
              QLatin1String(kFwVerServiceUrl));
    EXPECT_EQ(ini.readString(QStringLiteral("SysPm"), QStringLiteral("CheckPrtFwVerWhenRun")), QStringLiteral("0"));
    EXPECT_EQ(ini.readString(QStringLiteral("SysPm"), QStringLiteral("CheckPrtFwVerWhenSelPrt")),
              QStringLiteral("0"));
    EXPECT_TRUE(z.LastSelPrtName.isEmpty());
    EXPECT_EQ(z.FwCheckOnRun, QStringLiteral("0"));
    EXPECT_EQ(z.FwCheckOnSelPrt, QStringLiteral("0"));
    EXPECT_TRUE(QLatin1String(kFwVerServiceUrl).endsWith(QLatin1String("/portal/Velka/getList")));
}

TEST_F(ZumoVarTest, MissingKeysAreWrittenBackAndPresentOnesKeptWhateverTheirCase)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* lastSel;
        const char* onRun;
        int keyCount;  // keys of [SysPm] afterwards: nothing is written twice
    };
    // Each row ends with four keys: one present plus three added, two plus two, four plus none,
    // and none plus four. In the second row the section and keys differ from the program's
    // spelling only in letter case and must count as present. In the last row LastSelPrtName
    // stands under [Other] and must not be picked up for [SysPm].
    const Case cases[] = {
        {"only the model", "[SysPm]\r\nLastSelPrtName=qR5Y\r\n", "qR5Y", "0", 4},
        {"other letter case", "[sYSpM]\r\nlastselprtname=qR5Y\r\ncheckprtfwverwhenrun=1\r\n", "qR5Y", "1", 4},
        {"all present", "[SysPm]\nLastSelPrtName=MV580\nPFwVServiceUrlAddr=x\nCheckPrtFwVerWhenRun=1\n"
                        "CheckPrtFwVerWhenSelPrt=1\n", "MV580", "1", 4},
        {"other section only", "[Other]\r\nLastSelPrtName=qR5Y\r\n", "", "0", 4},
    };
    startGlobals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the previous row's file, including the keys added to it, before a new object
        // reads it.
        writeFile(sysPmPath(), c.content);
        TZumoVar z;
        EXPECT_EQ(z.LastSelPrtName, QLatin1String(c.lastSel));
        EXPECT_EQ(z.FwCheckOnRun, QLatin1String(c.onRun));
        platform::IniFile ini(sysPmPath());
        EXPECT_EQ(ini.keys(QStringLiteral("SysPm")).size(), c.keyCount);
        // Every original line is still there.
        const QStringList after = lines(readFile(sysPmPath()));
        // Only presence is checked, not position, so added keys may go between the old lines.
        // Letter case does count here: a rewrite of lastselprtname to the program's spelling would
        // fail.
        for (const QString& line : lines(c.content))
            if (!line.isEmpty()) {
                EXPECT_TRUE(after.contains(line)) << line.toStdString();
            }
    }
}

// The address in use is the built-in constant even when the file names another one. The file's own
// line is still kept, because a present key is not overwritten with its default.
TEST_F(ZumoVarTest, AHandEditedServiceAddressChangesNothing)
{
    startGlobals();
    writeFile(sysPmPath(), "[SysPm]\r\nPFwVServiceUrlAddr=http://elsewhere.invalid/x\r\n");
    TZumoVar z;
    EXPECT_EQ(z.FwVerServiceUrl, QLatin1String(kFwVerServiceUrl));
    EXPECT_EQ(platform::IniFile(sysPmPath()).readString(QStringLiteral("SysPm"), QStringLiteral("PFwVServiceUrlAddr")),
              QStringLiteral("http://elsewhere.invalid/x"));
}

TEST_F(ZumoVarTest, TheDefaultsHoldWhenTheSystemOptionFileCannotBeCreated)
{
    startGlobals();
    // A regular file where the edition's folder should be: nothing can be created below it.
    writeFile(data + QStringLiteral("/blocker"), "x");
    // The folder is changed after startGlobals and before construction, since the object works out
    // its file path while it is being built.
    GlobalVar->Edition->UserDataDir = data + QStringLiteral("/blocker/edition/");
    TZumoVar z;
    EXPECT_FALSE(QFileInfo::exists(z.SysPmFile));
    EXPECT_TRUE(z.LastSelPrtName.isEmpty());
    EXPECT_EQ(z.FwVerServiceUrl, QLatin1String(kFwVerServiceUrl));
    EXPECT_EQ(z.FwCheckOnRun, QStringLiteral("0"));
    EXPECT_EQ(z.FwCheckOnSelPrt, QStringLiteral("0"));
    // The file read yields nothing while the member above still holds "0": the defaults live in
    // the object and do not depend on having been written.
    EXPECT_TRUE(z.ReadSysPmValue(z.SysPmSection, z.FwCheckOnRunKey).isEmpty());
    EXPECT_FALSE(z.WriteSysPmValue(z.SysPmSection, z.FwCheckOnRunKey, QStringLiteral("1")));
    z.SetCurPrtName(QStringLiteral("qR5Y"));
    EXPECT_TRUE(z.GetUserCfgDir().isEmpty());
    EXPECT_TRUE(z.ReadUserCfgValue(QLatin1String(kDplModuleStyleAName), QLatin1String(kDplModuleStyleAId)).isEmpty());
    // Failing to create or write the option file must stay silent; the caller learns of it from
    // the false or empty result, not from a message box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ZumoVarTest, ADamagedSystemOptionFileLosesNothing)
{
    startGlobals();
    QByteArray damaged = "; comment\r\n"
                         "garbage line without equals\r\n"
                         "[Broken section\r\n"
                         "=value without key\r\n"
                         "[SysPm]\r\n"
                         "junk\xff\xfe bytes\r\n"
                         "LastSelPrtName=qR5Y\r\n"
                         "[Other]\r\n"
                         "k=v\r\n";
    // The NUL is appended on its own because a QByteArray built from a C string would end at it.
    // It shows that the rewrite does not treat the content as zero-terminated text and lose the
    // tail.
    damaged.append('\0');
    damaged.append("tail");  // no line end at the end
    writeFile(sysPmPath(), damaged);
    TZumoVar z;
    EXPECT_EQ(z.LastSelPrtName, QStringLiteral("qR5Y"));
    // Compared as raw bytes: the junk line holds 0xFF and 0xFE, which are not valid UTF-8 and
    // would be altered by decoding and encoding again.
    const QByteArray after = readFile(sysPmPath());
    // The added keys go into [SysPm]; every byte of every other line stays.
    for (const QByteArray& line : damaged.split('\n')) {
        // The CR is cut off so that the check is about the line's content and holds whichever line
        // end the rewrite uses.
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (!l.isEmpty()) {
            EXPECT_TRUE(after.contains(l)) << l.toStdString();
        }
    }
    // [SysPm] is followed by another section, so a default simply added at the end of the file
    // would land in [Other] and this read would come back empty.
    EXPECT_EQ(platform::IniFile(sysPmPath()).readString(QStringLiteral("SysPm"), QStringLiteral("CheckPrtFwVerWhenRun")),
              QStringLiteral("0"));
    EXPECT_EQ(platform::IniFile(sysPmPath()).readString(QStringLiteral("Other"), QStringLiteral("k")),
              QStringLiteral("v"));
}

// ---- Store files ----

TEST_F(ZumoVarTest, PortStringsComeBackByteForByte)
{
    // Beyond the plain forms, the rows hold what INI readers tend to change: outer spaces,
    // surrounding quotes, the characters ; # and = inside a value, and text outside Latin-1. The
    // empty string comes last, so it also has to replace a non-empty value.
    const QString ports[] = {
        QStringLiteral("USB"),
        QStringLiteral("COM,BAUDRATE_9600"),
        QStringLiteral("COM3,115200,e,7,2,c"),
        QStringLiteral("/dev/ttyUSB0,9600"),
        QStringLiteral("NET,192.168.0.33"),
        QStringLiteral("NET,printer.local,9100"),
        QStringLiteral("  NET,10.0.0.5,9100  "),
        QStringLiteral("\"LPT1\""),
        QStringLiteral("NET,\"quoted\",9100"),
        QStringLiteral("NET,a;b#c=d,9100"),
        QStringLiteral("NET,打印机,9100"),
        QString(),
    };
    startGlobals();
    TZumoVar z;
    const QString model = QStringLiteral("qR355 Plus");
    // The per-model keys are the model name plus a fixed suffix, spaces kept. All models share one
    // section, so the name in the key is what keeps their ports apart.
    const QString key = z.GetLastPrtPortKey(model);
    EXPECT_EQ(key, QStringLiteral("qR355 Plus_LastPrtPort"));
    EXPECT_EQ(z.GetLastPrtKey(model), QStringLiteral("qR355 Plus_LastPrt"));
    EXPECT_EQ(z.GetLastPortTypeIdKey(model), QStringLiteral("qR355 Plus_LastPortTypeId"));
    for (const QString& port : ports) {
        SCOPED_TRACE(port.toStdString());
        // The same key is written on each pass, so each read must return the newest value and not
        // an earlier one. The second pair below repeats the check on the other store file.
        ASSERT_TRUE(z.WriteSysPmValue(z.LastPrtPortSection, key, port));
        EXPECT_EQ(z.ReadSysPmValue(z.LastPrtPortSection, key), port);
        ASSERT_TRUE(z.WritePrtInfoValue(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortPrtPort"), port));
        EXPECT_EQ(z.ReadPrtInfoValue(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortPrtPort")), port);
    }
}

TEST_F(ZumoVarTest, AMissingStoreFileIsCreatedEmptyBeforeAReadOrWrite)
{
    startGlobals();
    TZumoVar z;
    // The file made by the constructor is removed while the object lives on, so the next call
    // cannot rely on it being there.
    ASSERT_TRUE(QFile::remove(z.PrtInfoFile));
    // A read, not just a write, brings the file back; the value is simply empty.
    EXPECT_TRUE(z.ReadPrtInfoValue(z.OpenPortSection, z.OpenPortResKey).isEmpty());
    EXPECT_TRUE(QFileInfo(z.PrtInfoFile).isFile());
    ASSERT_TRUE(QFile::remove(z.SysPmFile));
    EXPECT_TRUE(z.WriteSysPmValue(z.SysPmSection, z.LastSelPrtNameKey, QStringLiteral("MV580")));
    EXPECT_EQ(z.ReadSysPmValue(z.SysPmSection, z.LastSelPrtNameKey), QStringLiteral("MV580"));
}

TEST_F(ZumoVarTest, PrtInfoGoesToTheUserDataRootWhenTheProgramFolderIsReadOnly)
{
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts, such as root, can write despite the permission bits, and then the fallback
    // cannot be provoked. The rights are restored before the skip because GTEST_SKIP leaves the
    // test at once.
    if (QFileInfo(exe).isWritable()) {
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    // The folder is read-only only while the object is built. The path checked below stays in the
    // user data root after write access returns, so the choice is made at construction and kept.
    TZumoVar z;
    QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(z.PrtInfoFile, data + QStringLiteral("/PrtInfo.ini"));
    EXPECT_TRUE(QFileInfo(z.PrtInfoFile).isFile());
    EXPECT_TRUE(z.WritePrtInfoValue(z.PrtInfoT1Section, z.DefPrtKey, QStringLiteral("qM5C")));
}

// ---- Model names in file names and keys ----

TEST_F(ZumoVarTest, ModelNamesThatWouldBreakAPathOrAKeyAreRefusedForFiles)
{
    struct Case {
        QString name;
        bool usable;
    };
    // The name becomes both a folder and the start of an INI key, so either use can rule it out.
    // "a/b" would add a path level, and "a=b" would give the line "a=b_LastPrtPort=USB", which
    // reads back as key "a". Two dots are refused even inside a name, as in "x..y", while spaces,
    // parentheses, hyphens and underscores are accepted.
    const Case cases[] = {
        {QStringLiteral("qR5Y"), true},
        {QStringLiteral("qR355 Plus"), true},
        {QStringLiteral("Z-7300"), true},
        {QStringLiteral("qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B)"), true},
        {QStringLiteral("3C5E0A7B19D24F6E8A0C2B4D6F8E1A3C_Ostel"), true},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../evil"), false},
        {QStringLiteral("x..y"), false},
        {QStringLiteral("a=b"), false},
        {QStringLiteral("[SysPm]"), false},
        {QStringLiteral("a]b"), false},
        {QStringLiteral(";qR5Y"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\rb"), false},
        {QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"), false},
    };
    startGlobals();
    TZumoVar z;
    // Taken after construction, which writes defaults of its own; from here on the refused names
    // must leave no trace.
    const QByteArray sysPmBefore = readFile(z.SysPmFile);
    const QStringList dataBefore = filesUnder(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(IsModelNameUsableInFiles(c.name), c.usable);
        if (c.usable)
            continue;
        EXPECT_TRUE(z.GetLastPrtKey(c.name).isEmpty());
        EXPECT_TRUE(z.GetLastPortTypeIdKey(c.name).isEmpty());
        EXPECT_TRUE(z.GetLastPrtPortKey(c.name).isEmpty());
        // A refused name gives an empty key, and the write must reject that instead of storing a
        // value without a name.
        EXPECT_FALSE(z.WriteSysPmValue(z.LastPrtPortSection, z.GetLastPrtPortKey(c.name), QStringLiteral("USB")));
        EXPECT_TRUE(z.ReadSysPmValue(z.LastPrtPortSection, z.GetLastPrtPortKey(c.name)).isEmpty());

        z.SetCurPrtName(c.name);
        EXPECT_EQ(z.GetCurPrtName(), c.name);  // still the current model for everything else
        EXPECT_TRUE(z.GetUserCfgDir().isEmpty());
        EXPECT_FALSE(z.WriteUserCfgValue(QLatin1String(kProtocolAutoSupportName),
                                         QLatin1String(kProtocolAutoSupportId), QStringLiteral("1")));
        // Reads are tested as well because reading an option for a usable model creates its folder
        // and file; for a refused name that must not happen.
        EXPECT_TRUE(z.ReadUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId))
                        .isEmpty());
    }
    EXPECT_EQ(readFile(z.SysPmFile), sysPmBefore);
    // Checked once after all rows, so a file or folder made by any of them is caught here.
    EXPECT_EQ(filesUnder(data), dataBefore);
}

// ---- Per-model user options ----

TEST_F(ZumoVarTest, UserOptionFileNameAndKeyFollowTheModelAndTheOption)
{
    startGlobals();
    TZumoVar z;
    z.SetCurPrtName(QStringLiteral("U570"));
    ASSERT_TRUE(z.WriteUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId),
                                    QStringLiteral("1")));
    const QString file = editionDir + QStringLiteral("UcByPrt/U570/Uc__frmSysPara__ProtocolType_Auto_Support.ini");
    EXPECT_EQ(z.GetUserCfgFile(QLatin1String(kProtocolAutoSupportId)), file);
    // The model name is padded with underscores to 60 characters inside the parentheses: "U570"
    // has 4, so 56 follow. The key is built from the option's name, the file name above from its
    // id, and the two differ here by the "_Para1" part.
    const QByteArray expectedKey = "(U570" + QByteArray(56, '_') +
                                   "){FTN999} - (frmSysPara) - ProtocolType_Auto_Support_Para1_CfgValue";
    EXPECT_EQ(UserCfgKey(QStringLiteral("U570"), QLatin1String(kProtocolAutoSupportName)).toLatin1(), expectedKey);
    // Read as raw bytes, so the key's exact layout in the file is checked without going through
    // the same INI code that wrote it.
    const QByteArray content = readFile(file);
    EXPECT_TRUE(content.contains("[UserConfig]")) << content.toStdString();
    EXPECT_TRUE(content.contains(expectedKey + "=1")) << content.toStdString();
    EXPECT_EQ(z.ReadUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId)),
              QStringLiteral("1"));

    // Another model has its own folder and value; a name of 60 characters or more is not cut.
    const QString longName = QString(70, u'M');
    // At 70 characters the padding length would be negative; the name must then appear whole, with
    // no underscores added.
    EXPECT_EQ(UserCfgKey(longName, QStringLiteral("x")), u'(' + longName + QStringLiteral("){FTN999} - (frmSysPara) - x_CfgValue"));
    z.SetCurPrtName(QStringLiteral("qR355 Plus"));
    // The value written for U570 must not show up here. This read also creates the new model's
    // file, which the next check relies on, since nothing has been written for this model yet.
    EXPECT_TRUE(z.ReadUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId)).isEmpty());
    EXPECT_TRUE(QFileInfo(editionDir + QStringLiteral("UcByPrt/qR355 Plus/Uc__frmSysPara__ProtocolType_Auto_Support.ini"))
                    .isFile());
    // A second option goes to a file of its own in the same model folder, named after the option's
    // id.
    EXPECT_TRUE(z.WriteUserCfgValue(QLatin1String(kDplModuleStyleAName), QLatin1String(kDplModuleStyleAId),
                                    QStringLiteral("0")));
    EXPECT_TRUE(QFileInfo(editionDir + QStringLiteral("UcByPrt/qR355 Plus/Uc__frmSysPara__DplModuleStyleA.ini")).isFile());
}

TEST_F(ZumoVarTest, OptionIdsThatWouldLeaveTheFolderAreRefused)
{
    startGlobals();
    TZumoVar z;
    z.SetCurPrtName(QStringLiteral("qR5Y"));
    // The current model is a usable one, so each refusal comes from the id alone. The id is part
    // of the file name: a slash would lead into another folder and an empty id would name no
    // option.
    for (const QString& id : {QStringLiteral("../x"), QStringLiteral("a/b"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(z.GetUserCfgFile(id).isEmpty());
        EXPECT_FALSE(z.WriteUserCfgValue(QStringLiteral("n"), id, QStringLiteral("1")));
    }
}

// ---- Model list, language texts, progress sizes ----

TEST_F(ZumoVarTest, ThePrinterListComesFromTheEditionOrTheLanguageFile)
{
    // The doubled and the trailing comma make empty items, which must be dropped from the list of
    // models but kept in the raw text handed back.
    writeFile(exe + QStringLiteral("UtilityLanguage.ini"), "[Global]\r\n_PrinterList=qM3A,qR5Y,,MV580,\r\n");
    startGlobals();
    TOemClass& edition = *GlobalVar->Edition;
    edition.PrinterList = QStringLiteral("E1,E2");
    struct Case {
        int use;
        int set;
        QStringList expected;
    };
    // With UsePrinterList at 1 the edition decides alone: if its list is not set the result is
    // empty, with no fallback to the language file. At 0 the language file's list is used, though
    // the edition's text is still reported.
    const Case cases[] = {
        {1, 1, {QStringLiteral("E1"), QStringLiteral("E2")}},
        {1, 0, {}},
        {0, 1, {QStringLiteral("qM3A"), QStringLiteral("qR5Y"), QStringLiteral("MV580")}},
    };
    // One object serves all rows, so the edition's two switches have to be read on each call, not
    // remembered from construction.
    TZumoVar z;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.use << c.set);
        edition.UsePrinterList = c.use;
        edition.PrinterListSet = c.set;
        // Declared inside the loop so that each row starts with empty strings and cannot pass on
        // text left by the row before.
        QString languageText, editionText;
        EXPECT_EQ(z.GetPrinterList(&languageText, &editionText), c.expected);
        EXPECT_EQ(languageText, QStringLiteral("qM3A,qR5Y,,MV580,"));
        EXPECT_EQ(editionText, c.set == 1 ? QStringLiteral("E1,E2") : QString());
    }
}

TEST_F(ZumoVarTest, LanguageTextsComeFromTheLanguageChosenByTheMainWindow)
{
    writeFile(exe + QStringLiteral("UtilityLanguage_1033.ini"), "[1033]\r\nLang_DownFontLib=Download font library\r\n");
    writeFile(exe + QStringLiteral("UtilityLanguage.ini"), "[1033]\r\nLang_DownFontLib=base file\r\n");
    // The provider returns its key with a prefix, so a result shows at once whether it came from
    // here or from a file.
    core::setLangTextProvider([](const QString& key) { return QStringLiteral("provider:") + key; });
    TZumoVar z;
    // Before the main window names the language, the language object answers.
    EXPECT_EQ(z.GetLangText(QStringLiteral("Lang_DownFontLib")), QStringLiteral("provider:Lang_DownFontLib"));
    z.LangDir = exe;
    z.LangFile = QStringLiteral("UtilityLanguage.ini");
    // From the base name and this id comes UtilityLanguage_1033.ini. The same key also stands in
    // the base file with another text, so the next check shows that the language's own file wins.
    z.LangId = QStringLiteral("1033");
    EXPECT_EQ(z.GetLangText(QStringLiteral("Lang_DownFontLib")), QStringLiteral("Download font library"));
    // Once a language is set, a missing key gives an empty text; it does not fall back to the
    // provider, which would have answered "provider:NoSuchKey".
    EXPECT_TRUE(z.GetLangText(QStringLiteral("NoSuchKey")).isEmpty());
    // The provider is global and would otherwise keep answering in later tests.
    core::setLangTextProvider({});
}

TEST_F(ZumoVarTest, ProgressSizesSplitIntoMegabytesKilobytesAndBytes)
{
    const QString format = QStringLiteral("{0}M{1}K{2}B/{3}M{4}K{5}B");
    struct Case {
        std::int64_t total;
        std::int64_t done;
        const char* expected;
    };
    // Units are 1024-based and each part is what the larger one leaves over: 3500000 is 3 MB
    // (3145728) with 354272 left, which is 345 KB (353280) and 992 bytes. Megabytes are not split
    // further, so 5 shifted left by 40 gives 5242880M. Negative sizes count as 0, and done may
    // exceed total, as in the 1023 and 1024 row.
    const Case cases[] = {
        {5242880, 3500000, "5M0K0B/3M345K992B"},
        {0, 0, "0M0K0B/0M0K0B"},
        {1023, 1024, "0M0K1023B/0M1K0B"},
        {1048575, 1048576, "0M1023K1023B/1M0K0B"},
        {std::int64_t(5) << 40, 7, "5242880M0K0B/0M0K7B"},
        {-5, -1, "0M0K0B/0M0K0B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZumoVar::FormatProgressSizes(format, c.total, c.done), QLatin1String(c.expected));

    writeFile(exe + QStringLiteral("UtilityLanguage_2052.ini"), QByteArray("[2052]\r\nLang_All_00210058_11=") +
                                                                     "共{0}MB{1}KB{2}B,已{3}MB{4}KB{5}B\r\n");
    TZumoVar z;
    z.LangDir = exe;
    z.LangFile = QStringLiteral("UtilityLanguage.ini");
    z.LangId = QStringLiteral("2052");
    // The overload without a format takes its pattern from the language file, so the three
    // language fields must be set first. The non-ASCII text also checks that the file is read as
    // UTF-8.
    EXPECT_EQ(z.FormatProgressSizes(5242880, 3500000), QStringLiteral("共5MB0KB0B,已3MB345KB992B"));
}

TEST_F(ZumoVarTest, FeatureChecksAnswerForTheModelAppliedLast)
{
    TZumoVar z;
    const QString id = QStringLiteral("FTNNo_IsRibbon");
    const QString unknown = QStringLiteral("FTNNo_NoSuchFeature");
    for (const QString& model : {QStringLiteral("qM5C"), QStringLiteral("MV580"), QStringLiteral("qR5Y")}) {
        SetFtnCurrentModel(model);
        // IsFtnEnabled gets no model and answers for the one set just before, so the order of
        // these two calls matters. The expected value comes from the feature table itself, which
        // keeps the test valid when a model's features change.
        EXPECT_EQ(z.IsFtnEnabled(id), IsFeatureForModel(id, model));
        EXPECT_EQ(z.IsFtnEnabledForModel(id, model), IsFeatureForModel(id, model));
        EXPECT_FALSE(z.IsFtnEnabled(unknown));
    }
    // Clears the global model choice so that it does not carry over into later tests.
    SetFtnCurrentModel(QString());
}

// ---- Debug query ----

namespace {

// The library's entries are plain function pointers and cannot carry captured state, so the fakes
// record into these globals. A test has to clear them before use.
std::vector<std::string> g_cmdCalls;
QByteArray g_written;
// Minus one marks that no read took place, which a capacity of 0 could not be told from.
std::int32_t g_readCapacity = -1;

// Splits on spaces and reads each token as base 16, so "1B 1C 26" gives 27, 28 and 38. A token
// that is not hexadecimal becomes 0 instead of being dropped, so it still counts.
std::vector<int> hexValues(const char16_t* text)
{
    std::vector<int> out;
    const QStringList tokens = QString::fromUtf16(text).split(u' ', Qt::SkipEmptyParts);
    for (const QString& t : tokens)
        out.push_back(t.toInt(nullptr, 16));
    return out;
}

std::uint8_t fakeOpen(std::int32_t* mode)
{
    g_cmdCalls.push_back("open");
    *mode = 1;
    return 1;
}
std::uint8_t fakeClose(std::int32_t* mode)
{
    g_cmdCalls.push_back("close");
    *mode = 1;
    return 1;
}
std::int32_t fakeHexNum(const char16_t* text)
{
    g_cmdCalls.push_back("hexnum");
    return std::int32_t(hexValues(text).size());
}
// Here length is the size of the whole buffer, not the number of bytes to write. The loop stops at
// the first of three limits: the requested count, the end of the buffer seen from start, or the
// last token in the text.
void fakeHexToBytes(const char16_t* text, std::int32_t count, std::uint8_t* buffer, std::int32_t start,
                    std::int32_t length)
{
    g_cmdCalls.push_back("hexbytes");
    const auto values = hexValues(text);
    for (std::int32_t i = 0; i < count && start + i < length && i < std::int32_t(values.size()); ++i)
        buffer[start + i] = std::uint8_t(values[std::size_t(i)]);
}
std::uint8_t fakeWrite(const std::uint8_t* buffer, std::int32_t length)
{
    g_cmdCalls.push_back("write");
    // Copies the bytes, since the caller's buffer need not outlive the call.
    g_written = QByteArray(reinterpret_cast<const char*>(buffer), length);
    return 1;
}
// Fills the buffer to its full capacity and reports that many bytes, leaving no terminating zero.
// The caller thus has to go by the count instead of looking for the end of a string.
std::uint8_t fakeRead(std::uint8_t* buffer, std::int32_t capacity, std::int32_t* count)
{
    g_cmdCalls.push_back("read");
    g_readCapacity = capacity;
    std::memset(buffer, 'V', std::size_t(capacity));
    *count = capacity;
    return 1;
}

void installFakes()
{
    TCmdsLibrary& c = CmdsLibrary();
    c.Cmds_OpenPort = &fakeOpen;
    c.Cmds_ClosePort = &fakeClose;
    c.Cmn_GetHexadecimalStrNum = &fakeHexNum;
    c.Cmn_HexadecimalStrToBytes = &fakeHexToBytes;
    c.Cmds_WriteData = &fakeWrite;
    c.Cmds_ReadData = &fakeRead;
}

// A null pointer stands for a library entry that is not available. Leaving a fake installed would
// let later tests talk to it unnoticed.
void removeFakes()
{
    TCmdsLibrary& c = CmdsLibrary();
    c.Cmds_OpenPort = nullptr;
    c.Cmds_ClosePort = nullptr;
    c.Cmn_GetHexadecimalStrNum = nullptr;
    c.Cmn_HexadecimalStrToBytes = nullptr;
    c.Cmds_WriteData = nullptr;
    c.Cmds_ReadData = nullptr;
}

}  // namespace

TEST_F(ZumoVarTest, DebugQuerySendsGetvalVersionThroughTheCommandLibraryOnlyInDebugMode)
{
    startGlobals();
    TZumoVar z;
    installFakes();
    g_cmdCalls.clear();
    // The flag is changed after the object was built, here and again below, so it must be looked
    // up on each query.
    GlobalVar->DebugMode = 0;
    z.DebugQueryVersion();
    EXPECT_TRUE(g_cmdCalls.empty());

    SwitchOnDebugMode(*GlobalVar, root + QStringLiteral("/debug/"));
    z.DebugQueryVersion();
    // Done before the results are checked; the recorded globals keep their content.
    removeFakes();
    // The whole sequence is compared, so the port must be opened first and closed last, and the
    // command text must be measured and converted before it is written. A repeated or additional
    // call fails too.
    EXPECT_EQ(g_cmdCalls, (std::vector<std::string>{"open", "hexnum", "hexbytes", "write", "read", "close"}));
    // The bytes as they would reach the printer, after the hex text has been turned back into ESC,
    // FS and the readable command with its CR LF.
    EXPECT_EQ(g_written, QByteArray("\x1b\x1c& V1 getval \"version\"\r\n"));
    EXPECT_EQ(g_readCapacity, 9);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ZumoVarTest, DebugQueryWithoutTheLibraryDoesNothing)
{
    startGlobals();
    // Debug mode must be on here; otherwise the query would return early and the test would say
    // nothing about missing library entries.
    SwitchOnDebugMode(*GlobalVar, root + QStringLiteral("/debug/"));
    TZumoVar z;
    z.DebugQueryVersion();  // every entry missing: every call skipped
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The global state object: folders, Option.ini, one-time steps, boxes, waiting window and conversions.
#include "test_startup_env.h"

#include "core/mdlFormWaiting.h"
#include "core/mdlOemClass.h"

#include <QLabel>
#include <QWidget>
#include <stdexcept>

namespace
{

// Collects the warnings the code under test logs.
QStringList g_warnings;
// A Qt message handler is a plain function without user data, so the texts go to a global list.
// Debug and info messages are dropped while it is installed.
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
}

} // namespace

using GlobalVarTest = StartUpEnvTest;

TEST_F(GlobalVarTest, MakesTheBrandFolderUnderLocalAppData)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    ASSERT_NE(GlobalVar, nullptr);
    // The path ends with a slash, so a file name can be appended directly. The folder is already
    // made when CreateGlobalVar returns.
    EXPECT_EQ(GlobalVar->UserDataDir, data + QStringLiteral("/Velka/UserData/"));
    EXPECT_TRUE(QFileInfo(GlobalVar->UserDataDir).isDir());
    EXPECT_EQ(GlobalVar->ExeDir, exe);
    EXPECT_EQ(GlobalVar->LineEnd, QStringLiteral("\r\n"));
    EXPECT_EQ(GlobalVar->MsgDialogHeight, 390);
    EXPECT_EQ(GlobalVar->MsgDialogWidth, 396);
    EXPECT_EQ(GlobalVar->ModelPortKind, 0);
    EXPECT_EQ(GlobalVar->PortKind, 0);
    EXPECT_EQ(GlobalVar->DebugBaseDir, QStringLiteral("x/x\\x"));
    // A normal start must not stop at a box.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(GlobalVarTest, ExistingUserDataFolderIsKeptWithoutABox)
{
    writeOption("Velka", "Velka_Velka");
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Velka/UserData")));
    // This file would be lost if the start emptied or recreated the folder, so its survival shows
    // that existing user data is left alone.
    writeFile(data + QStringLiteral("/Velka/UserData/keep.txt"), "kept");
    CreateGlobalVar(0, 0);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Velka/UserData/keep.txt")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(GlobalVarTest, WithoutLocalAppDataOrXdgTheFoldersGoUnderHome)
{
    writeOption("Velka", "Velka_Velka");
    // Both variables have to go to reach the last choice, .local/share under the home folder.
    qunsetenv("LOCALAPPDATA");
    qunsetenv("XDG_DATA_HOME");
    CreateGlobalVar(0, 0);
    EXPECT_EQ(GlobalVar->UserDataDir, home + QStringLiteral("/.local/share/Velka/UserData/"));
    EXPECT_TRUE(QFileInfo(GlobalVar->UserDataDir).isDir());
    // The edition makes a folder of its own when it is selected, and it must find the same root as
    // the brand folder did.
    GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
    EXPECT_TRUE(GlobalVar->Edition->UserDataDir.startsWith(home + QStringLiteral("/.local/share/")));
    EXPECT_TRUE(QFileInfo(GlobalVar->Edition->UserDataDir).isDir());
}

TEST_F(GlobalVarTest, AFolderThatCannotBeMadeIsReportedNotShown)
{
    writeOption("Velka", "Velka_Velka");
    // A file where the root folder should be: nothing can be made below it.
    writeFile(data + QStringLiteral("/blocked"), "file");
    qputenv("LOCALAPPDATA", QFile::encodeName(data + QStringLiteral("/blocked")));
    g_warnings.clear();
    // The handler covers both steps that make folders. The previous one is put back before the
    // first ASSERT, which could otherwise leave the test with the collector still installed.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    CreateGlobalVar(0, 0);
    GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
    qInstallMessageHandler(previous);
    ASSERT_NE(GlobalVar, nullptr);
    // The failure does not stop the start: the object exists and UserDataDir holds a path, but no
    // folder stands behind it. Code that writes there must be ready for that.
    EXPECT_FALSE(QFileInfo(GlobalVar->UserDataDir).isDir());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Both folders (the brand's and the edition's) are reported through the log.
    EXPECT_TRUE(g_warnings.filter(QStringLiteral("Velka/UserData")).size() == 1)
        << g_warnings.join('\n').toStdString();
    EXPECT_TRUE(g_warnings.filter(QStringLiteral("OcUserData")).size() == 1)
        << g_warnings.join('\n').toStdString();
}

TEST(BrandUserDataDir, RefusesRootsThatWouldPutFoldersInTheWrongPlace)
{
    // An empty root or one of slashes only would put the brand folder at the top of the file
    // system, and a relative one would depend on the current directory.
    for (const QString& root :
         {QString(), QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("relative/dir")}) {
        // The preset text shows that a refusal empties the output, so a caller cannot go on with
        // an old path.
        QString dir = QStringLiteral("unchanged");
        EXPECT_FALSE(MakeBrandUserDataDir(root, dir)) << root.toStdString();
        EXPECT_TRUE(dir.isEmpty()) << root.toStdString();
    }
    QTemporaryDir tmp;
    QString dir;
    // The root's own slash at the end is not doubled in the result.
    EXPECT_TRUE(MakeBrandUserDataDir(tmp.path() + QStringLiteral("/"), dir));
    EXPECT_EQ(dir, tmp.path() + QStringLiteral("/Velka/UserData/"));
}

TEST_F(GlobalVarTest, ReadsToolTypeAndOemCoFromOptionIni)
{
    // Section and key names match in any letter case, the comment line is skipped, and blanks and
    // quotation marks around a value are removed: " Velka " gives Velka.
    writeFile(exe + QStringLiteral("Option.ini"),
              "; edition\r\n[OPTION]\r\ntooltype = Velka \r\nOemCo=\"Velka_ZUMO\"\r\n");
    CreateGlobalVar(0, 0);
    EXPECT_EQ(GlobalVar->ToolType, QStringLiteral("Velka"));
    EXPECT_EQ(GlobalVar->OemCo, QStringLiteral("Velka_ZUMO"));
    EXPECT_EQ(GlobalVar->OptionFileName, QStringLiteral("Option.ini"));
    EXPECT_EQ(GlobalVar->IniFolder, exe);
    EXPECT_EQ(GlobalVar->ExeFolder, exe);
    // This flag is set once the values have been read. Later reads then return the stored ones, as
    // OneTimeStepsKeepTheirFirstResults shows.
    EXPECT_EQ(GlobalVar->EditionSettingsDone, 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(GlobalVarTest, MissingOptionIniShowsOneBoxPerKeyAndGivesEmptyValues)
{
    // No Option.ini is written in this test, so reading ToolType and reading OemCo each fail and
    // each show a box.
    CreateGlobalVar(0, 0);
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 2);
    for (const auto& box : errors) {
        EXPECT_EQ(box.text, QStringLiteral("File ") + exe +
                                QStringLiteral("Option.ini Not File(ERRNO:20191220_152701)"));
        EXPECT_TRUE(box.caption.isEmpty()); // captions come with the language
    }
    EXPECT_TRUE(GlobalVar->ToolType.isEmpty());
    EXPECT_TRUE(GlobalVar->OemCo.isEmpty());
    // Empty values can still be passed on: they select the base class, so Edition is usable after
    // a failed read.
    GlobalVar->SelectEdition(GlobalVar->ToolType, GlobalVar->OemCo);
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TOemClass"));
}

TEST_F(GlobalVarTest, MissingOemCoKeyIsSilentAndSelectsTheBaseEdition)
{
    // The file is there and only a key is absent, which is not reported. ToolType alone is not
    // enough to pick a brand edition, so the base class is used.
    writeFile(exe + QStringLiteral("Option.ini"), "[Option]\nToolType=Velka\n");
    CreateGlobalVar(0, 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(GlobalVar->ToolType, QStringLiteral("Velka"));
    EXPECT_TRUE(GlobalVar->OemCo.isEmpty());
    GlobalVar->SelectEdition(GlobalVar->ToolType, GlobalVar->OemCo);
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TOemClass"));
}

TEST_F(GlobalVarTest, DamagedOptionIniGivesEmptyValuesWithoutACrash)
{
    // A fixed pattern keeps the test repeatable. As 37 is odd, i * 37 modulo 256 runs through all
    // byte values, zeros and line breaks included; index 7, for example, gives 259 - 256 = 3.
    QByteArray junk(4096, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 37) & 0xFF);
    // The text starts with the UTF-16 byte order mark and a section header that is cut off, so
    // neither the encoding nor the structure can be relied on.
    writeFile(exe + QStringLiteral("Option.ini"), "\xFF\xFE[Opt" + junk);
    CreateGlobalVar(0, 0);
    EXPECT_TRUE(GlobalVar->OemCo.isEmpty());
    GlobalVar->SelectEdition(GlobalVar->ToolType, GlobalVar->OemCo);
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TOemClass"));
}

TEST_F(GlobalVarTest, OneTimeStepsKeepTheirFirstResults)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    // The file and the program folder are both changed after the first read. A step that ran again
    // would return ZUMO or the home folder.
    writeOption("Velka", "Velka_ZUMO");
    platform::setExeDirOverride(home);
    QString toolType, oemCo, exeFolder, iniFolder;
    std::uint8_t done = 0;
    // The caller's flag is 0 and the first values still come back, so the object's own state
    // decides and not the argument. The call sets the flag to 1.
    GlobalVar->ReadToolTypeAndOemCo(toolType, oemCo, done);
    EXPECT_EQ(oemCo, QStringLiteral("Velka_Velka"));
    EXPECT_EQ(done, 1);
    GlobalVar->GetExeDirs(exeFolder, iniFolder, done);
    EXPECT_EQ(exeFolder, exe);
    EXPECT_EQ(iniFolder, exe);

    GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
    // The second selection is ignored. Replacing the edition would leave users of the first one
    // with a dead pointer.
    GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_ZUMO"));
    EXPECT_EQ(GlobalVar->Edition->EditionClassName(), QStringLiteral("TVelkaVelka"));
    EXPECT_EQ(GlobalVar->Edition->OemCo, QStringLiteral("Velka_Velka"));
}

TEST_F(GlobalVarTest, BoxesUseTheirCaptionsAndTheTestBoxCaptionSticks)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    // The captions are set by hand because they are empty until a language supplies them.
    GlobalVar->ErrorCaption = QStringLiteral("Error");
    GlobalVar->InfoCaption = QStringLiteral("Message");
    GlobalVar->QuestionCaption = QStringLiteral("Warning");
    boxes.answer = false;
    GlobalVar->ShowErrorMessage(QStringLiteral("e1"));
    GlobalVar->ShowInfoMessage(QStringLiteral("i1"));
    EXPECT_EQ(GlobalVar->AskOkCancel(QStringLiteral("q1")), 0);
    boxes.answer = true;
    EXPECT_EQ(GlobalVar->AskOkCancel(QStringLiteral("q2")), 1);
    // ShowTestBox changes the caption that error boxes use, so the next error box, b[5], no longer
    // says "Error".
    GlobalVar->ShowTestBox(QStringLiteral("t1"));
    GlobalVar->ShowErrorMessage(QStringLiteral("e2"));
    const auto b = boxes.boxes();
    ASSERT_EQ(b.size(), 6);
    EXPECT_EQ(b[0].kind, core::BoxKind::Error);
    EXPECT_EQ(b[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(b[1].kind, core::BoxKind::Info);
    EXPECT_EQ(b[1].caption, QStringLiteral("Message"));
    EXPECT_EQ(b[2].kind, core::BoxKind::Question);
    EXPECT_EQ(b[2].caption, QStringLiteral("Warning"));
    EXPECT_EQ(b[4].caption, QStringLiteral("测试对话框"));
    EXPECT_EQ(b[4].text, QStringLiteral("t1"));
    EXPECT_EQ(b[5].caption, QStringLiteral("测试对话框"));
}

TEST_F(GlobalVarTest, WaitingWindowIsCreatedOnceAndParkedOffScreen)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    GlobalVar->CreateWaitingForm();
    TfrmWaiting* first = GlobalVar->WaitingForm.get();
    ASSERT_NE(first, nullptr);
    // A second call keeps the window, so pointers to it stay valid.
    GlobalVar->CreateWaitingForm();
    EXPECT_EQ(GlobalVar->WaitingForm.get(), first);
    // The window exists from now on but is hidden and far above the screen. PlaceWaitingForm(true)
    // brings it to a visible height, and false sends it back to -6000.
    EXPECT_EQ(first->y(), -6000);
    EXPECT_FALSE(first->isVisible());
    GlobalVar->PlaceWaitingForm(true);
    EXPECT_GE(first->y(), 0);
    GlobalVar->PlaceWaitingForm(false);
    EXPECT_EQ(first->y(), -6000);
}

TEST_F(GlobalVarTest, BusyPanelSitsFiftyPixelsAboveTheMiddle)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    QWidget form;
    form.resize(600, 400);
    auto* panel = new QLabel(&form);
    // The width of 10 is replaced by the requested 200, while the height of 40 is kept and used
    // for centring.
    panel->resize(10, 40);
    panel->hide();
    GlobalVar->ShowBusyPanel(&form, panel, 200, QStringLiteral("Reading..."));
    EXPECT_EQ(panel->width(), 200);
    EXPECT_EQ(panel->text(), QStringLiteral("Reading..."));
    EXPECT_EQ(panel->x(), (600 - 200) / 2);
    // For this form x is (600 - 200) / 2 = 200 and y is 180 - 50 = 130.
    EXPECT_EQ(panel->y(), (400 - 40) / 2 - 50);
    // The form itself is never shown, so isVisible would be false for the panel in any case.
    // isHidden tells whether the panel was hidden explicitly.
    EXPECT_FALSE(panel->isHidden());
    // The call names no panel: the object remembers the one from ShowBusyPanel, which must
    // therefore still exist.
    GlobalVar->HideBusyPanel();
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(GlobalVarTest, ConversionsGiveTheDocumentedTexts)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    const QByteArray bytes("\x01\x02\xFF", 3);
    QString out;
    // Each byte is written as a comma, its index, a colon and its value, so the text also begins
    // with a comma. The arguments are count, then start, and the output is replaced on each call,
    // not extended.
    GlobalVar->DumpBytesDec(bytes, 3, 0, out);
    EXPECT_EQ(out, QStringLiteral(",0:1,1:2,2:255"));
    GlobalVar->DumpBytesHex(bytes, 3, 0, out);
    EXPECT_EQ(out, QStringLiteral(",0:01,1:02,2:FF"));
    // The printed index is the position in the array and does not restart at 0 for a part of it.
    GlobalVar->DumpBytesHex(bytes, 2, 1, out);
    EXPECT_EQ(out, QStringLiteral(",1:02,2:FF"));
    GlobalVar->DumpBytesDec(bytes, 0, 0, out);
    EXPECT_TRUE(out.isEmpty());
    // Indexes outside the array are never read.
    GlobalVar->DumpBytesHex(bytes, 10, 2, out);
    EXPECT_EQ(out, QStringLiteral(",2:FF"));
    // Three bytes from -2 are the indexes -2, -1 and 0, and just the last exists. The range is cut
    // to the array and not moved into it.
    GlobalVar->DumpBytesDec(bytes, 3, -2, out);
    EXPECT_EQ(out, QStringLiteral(",0:1"));
    GlobalVar->DumpBufferHex(bytes.constData(), 3, 0, 3, out);
    EXPECT_EQ(out, QStringLiteral(",0:01,1:02,2:FF"));
    GlobalVar->BytesToText(QByteArray("ABC"), 2, 1, out);
    EXPECT_EQ(out, QStringLiteral("BC"));
    // Each byte gives a space and two hex digits, so the text starts with a space.
    GlobalVar->AnsiTextToHexDump(QStringLiteral("AB"), out);
    EXPECT_EQ(out, QStringLiteral(" 41 42"));

    char buffer[4] = {'x', 'x', 'x', 'x'};
    // The text is cut to the four bytes of the buffer and the number copied is returned. No zero
    // is added, which is why the check below gives the length itself.
    EXPECT_EQ(GlobalVar->AnsiTextToBuffer(QStringLiteral("ABCDEFG"), buffer), 4u);
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("ABCD"));

    EXPECT_EQ(GlobalVar->TickDiff(0xFFFFFFFFu - 5u, 5u), 10u);
    EXPECT_EQ(GlobalVar->TickDiff(100u, 250u), 150u);
    EXPECT_EQ(GlobalVar->HexToInt(QStringLiteral("FF")), 255);
    // Eight digits are taken as a 32-bit pattern, so a set top bit gives a negative number.
    EXPECT_EQ(GlobalVar->HexToInt(QStringLiteral("FFFFFFFF")), -1);
    // Text without hex digits and empty text both throw instead of giving 0, so callers with
    // unchecked input must catch this.
    EXPECT_THROW(GlobalVar->HexToInt(QStringLiteral("XYZ")), std::invalid_argument);
    EXPECT_THROW(GlobalVar->HexToInt(QString()), std::invalid_argument);
}

TEST_F(GlobalVarTest, DestructionReleasesEditionWaitingWindowAndLogMutex)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    GlobalVar->SelectEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"));
    GlobalVar->CreateWaitingForm();
    // A QPointer turns null when its object is destroyed, so it can be asked after the release; a
    // plain pointer would just dangle.
    QPointer<TfrmWaiting> waiting = GlobalVar->WaitingForm.get();
    ASSERT_TRUE(GlobalVar->LogMutex != nullptr);
    FreeGlobalVar();
    EXPECT_EQ(GlobalVar, nullptr);
    EXPECT_TRUE(waiting.isNull());
    FreeGlobalVar(); // nothing left: no effect
}

// Parameter files and the factory default set through the main window, against the printer simulator.
#include "read_write_window_fixture.h"

#include "mainwindow/file_choice.h"
#include "mainwindow/frm_SetTool_param_files.h"
#include "platform/secret_protection.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>

namespace
{

using namespace read_write_window_test;

// These tests press the main window's save, load and write buttons with the file dialogs replaced
// by preset paths, then compare controls, file bytes and recorded message boxes. fileControls() is
// the common yardstick: a snapshot taken before an operation is held against one taken after it.
// Tests of a factory start write the default set first and then call startInFactoryModeWith().
class ParamFilesWindow : public ReadWriteWindowTest
{
protected:
    // The choosers are not members of the fixture, so they are emptied here; otherwise the next
    // test could inherit a lambda that returns this test's path.
    void TearDown() override
    {
        SetOpenFileChooser({});
        SetSaveFileChooser({});
        ReadWriteWindowTest::TearDown();
    }

    // The chooser ignores its arguments and answers with `path` at once, so no dialog waits for
    // input. It stays installed until the next saveTo() or TearDown().
    void saveTo(const QString& path)
    {
        SetSaveFileChooser([path](QWidget*, const QString&) { return path; });
        window->btnSaveClick();
    }

    void loadFrom(const QString& path)
    {
        SetOpenFileChooser([path](QWidget*, const QString&) { return path; });
        window->btnLoadClick();
    }

    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes `text` to `path` and loads it: the load must leave every file key's control as it was.
    void loadLeavesControlsAlone(const QString& path, const QByteArray& text)
    {
        writeFile(path, text);
        const QStringList before = fileControls();
        // Cleared just before the load, so that callers can count the boxes the load itself
        // raises.
        boxes.clear();
        loadFrom(path);
        EXPECT_EQ(fileControls(), before);
    }

    // A start in factory mode with `model` chosen in the run before, on the simulator's port: the start
    // applies the model and loads its default set.
    void startInFactoryModeWith(const char* model)
    {
        // The ordinary first run must not see the default set, so its bytes are held in memory and
        // the file is put back only before the factory start.
        const QByteArray defaults = readFile(exe + QStringLiteral("DefaultSettings.ini"));
        QFile::remove(exe + QStringLiteral("DefaultSettings.ini"));
        connectTo(model, 2);
        window->ApplyCurPrtModel(); // remembered as the last model
        ASSERT_TRUE(shutDown().isEmpty());
        writeFile(exe + QStringLiteral("DefaultSettings.ini"), defaults);
        boxes.clear();
        start({QStringLiteral("-Factory")});
        ASSERT_EQ(window->selectedModelText(), QLatin1String(model));
        QElapsedTimer wait;
        wait.start();
        // Pumps events in slices of at most 20 ms until the start-up timer is gone or stopped.
        // After 5 seconds the loop ends without failing by itself.
        while (window->StartUpTimer && window->StartUpTimer->isActive() && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(sim->waitIdle(3000));
    }

    // What every file key's control shows, "control=index" or "control=text".
    QStringList fileControls() const
    {
        // A combo gives for example "cmbPrintSpeed=3", an edit "txtDensity=7". Combos are compared
        // by index alone, so a list refilled with other items at the same index looks unchanged.
        QStringList out;
        const ShownControls shown = ShownFileControls(*window);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            out << it.key() + u'=' + (it->combo ? QString::number(it->index) : it->text);
        return out;
    }
};

TEST_F(ParamFilesWindow, SavedFileLoadsBackEveryValueAndEnablesTheWriteButton)
{
    connectTo("qM5C", 2);
    readAll();
    type("txtDensity", QStringLiteral("7"));
    type("txtBTPWD", QStringLiteral("2468"));
    const QStringList saved = fileControls();
    // The path ends in .txt, yet the file is read back below as settings.prt: the save puts its
    // own extension in place of the chosen one.
    const QString path = root + QStringLiteral("/settings.txt");
    saveTo(path);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    const QByteArray text = readFile(root + QStringLiteral("/settings.prt"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("2468"));

    // Both edits are moved away from the saved values and the button is disabled, so the equality
    // and the enabled button below can come only from the load.
    type("txtDensity", QStringLiteral("3"));
    type("txtBTPWD", QStringLiteral("1111"));
    ctl("btnSet")->setEnabled(false);
    loadFrom(root + QStringLiteral("/settings.prt"));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(fileControls(), saved);
    EXPECT_TRUE(ctl("btnSet")->isEnabled());
}

TEST_F(ParamFilesWindow, ARefusedFileChangesNothingAndNamesTheLine)
{
    connectTo("qM5C", 2);
    readAll();
    const QString path = root + QStringLiteral("/good.prt");
    saveTo(path);
    QByteArray text = readFile(path);
    ASSERT_FALSE(text.isEmpty());
    // The density first, then an index that is no number, further down.
    text.replace(QByteArray("_Density="), QByteArray("_Density=1"));
    // Searched after the density edit, because an inserted digit shifts the bytes behind it.
    const qsizetype speedAt = text.indexOf("_Speed=");
    text.replace(speedAt, text.indexOf('\r', speedAt) - speedAt, "_Speed=fast");
    const int speedLine = int(text.left(speedAt).count('\n')) + 1;

    ctl("btnSet")->setEnabled(false);
    // A saved density of 8 now reads 18 in the file. If values were applied while reading, that
    // change would already be in the window when the bad speed is met, so the file has to be
    // checked in full first.
    loadLeavesControlsAlone(path, text);
    EXPECT_FALSE(ctl("btnSet")->isEnabled());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Line %1, _Speed").arg(speedLine)))
        << boxes.boxes()[0].text.toStdString();
}

TEST_F(ParamFilesWindow, ATextThePrinterCodePageCannotHoldIsRefusedAsATypedOneWouldBe)
{
    connectTo("qM5C", 2);
    readAll();
    const QString path = root + QStringLiteral("/name.prt");
    saveTo(path);
    QByteArray text = readFile(path);
    const qsizetype at = text.indexOf("_BTName=");
    // Without the key indexOf gives -1, and the replacement below would work on a meaningless
    // position.
    ASSERT_GE(at, 0);
    // The emoji is valid UTF-8 in the file, so the refusal has to come from the check against the
    // printer's code page and not from decoding the file.
    text.replace(at, text.indexOf('\r', at) - at, QStringLiteral("_BTName=Printer \U0001F600").toUtf8());
    loadLeavesControlsAlone(path, text);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("_BTName"))) << boxes.boxes()[0].text.toStdString();
}

TEST_F(ParamFilesWindow, APasswordOfAnotherUserLoadsEmptyAndTheUserIsTold)
{
    connectTo("qM5C", 2);
    readAll();
    type("txtWPWD", QStringLiteral("wifi-secret"));
    type("txtWName", QStringLiteral("Office"));
    const QString path = root + QStringLiteral("/carried.prt");
    saveTo(path);
    // The file reaches another user: another user-data root, another key.
    const QString other = root + QStringLiteral("/other-user");
    ASSERT_TRUE(QDir().mkpath(other));
    // The password key is looked up under LOCALAPPDATA. With another folder there, the saved _WPWD
    // cannot be recovered while the other entries stay readable.
    qputenv("LOCALAPPDATA", QFile::encodeName(other));
    type("txtWName", QStringLiteral("Changed"));
    boxes.clear();
    loadFrom(path);
    // Put back before the checks: a failing ASSERT leaves the test at once, and the variable
    // belongs to the whole process.
    qputenv("LOCALAPPDATA", QFile::encodeName(data));
    EXPECT_EQ(ctl<QLineEdit>("txtWName")->text(), QStringLiteral("Office"));
    // The edit still held wifi-secret before the load, so an empty text shows that the load
    // cleared it and did not leave the old password beside the loaded name.
    EXPECT_TRUE(ctl<QLineEdit>("txtWPWD")->text().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("_WPWD"))) << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(boxes.boxes()[0].text.contains(QStringLiteral("wifi-secret")));
}

TEST_F(ParamFilesWindow, AFileOfAnotherModelChangesNothing)
{
    connectTo("qM5C", 2);
    readAll();
    const QString path = root + QStringLiteral("/other.prt");
    saveTo(path);
    QByteArray text = readFile(path);
    text.replace("_PrintMode=qM5C", "_PrintMode=qR5A");
    ctl("btnSet")->setEnabled(false);
    loadLeavesControlsAlone(path, text);
    EXPECT_FALSE(ctl("btnSet")->isEnabled());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, lang(QStringLiteral("1033"), "PrintCfgSame"));
}

TEST_F(ParamFilesWindow, AFailedSaveSaysSoAndLeavesTheEarlierFileWhole)
{
    connectTo("qM5C", 2);
    readAll();
    type("txtBTPWD", QStringLiteral("1357"));
    const QString path = root + QStringLiteral("/kept.prt");
    // Compared byte for byte after the failed save: a save that emptied its target before it had
    // the key would lose this content.
    writeFile(path, "[ParaConfig]\r\n_PrintMode=qM5C\r\n");
    // No key can be had for the password: nothing is written rather than the password in clear.
    writeFile(platform::secretKeyPath(), "short");
    boxes.clear();
    saveTo(path);
    EXPECT_EQ(readFile(path), QByteArray("[ParaConfig]\r\n_PrintMode=qM5C\r\n"));
    ASSERT_EQ(boxesOf(core::BoxKind::Error).size(), 1);
    // section(u'%', 0, 0) keeps the message up to its first placeholder, so the check does not
    // depend on what is filled in there.
    EXPECT_TRUE(boxesOf(core::BoxKind::Error)[0].text.startsWith(
        lang(QStringLiteral("1033"), "ParamFile_SaveFailed").section(u'%', 0, 0)));
}

TEST_F(ParamFilesWindow, TheUnitOfTheFileIsSelectedBeforeItsValues)
{
    connectTo("qM5C", 2);
    readAll();
    ctl<QRadioButton>("rdoInch")->setChecked(true);
    const QString maxLen = ctl<QLineEdit>("txtMaxiMumLen")->text();
    const QString path = root + QStringLiteral("/inch.prt");
    saveTo(path);
    EXPECT_TRUE(readFile(path).contains("_Unit=inch"));
    // Back to millimetres, so that the load has to change the unit itself. If it filled in the
    // length first and switched afterwards, a conversion on the switch would alter the number just
    // loaded.
    ctl<QRadioButton>("rdoMM")->setChecked(true);
    loadFrom(path);
    EXPECT_TRUE(ctl<QRadioButton>("rdoInch")->isChecked());
    EXPECT_EQ(ctl<QLineEdit>("txtMaxiMumLen")->text(), maxLen);
}

TEST_F(ParamFilesWindow, InFactoryModeTheDefaultSetOnDiskEqualsWhatWasWritten)
{
    connectTo("qM5C", 2, {QStringLiteral("-Factory")});
    readAll();
    type("txtDensity", QStringLiteral("9"));
    boxes.clear();
    window->btnSetClick();
    ASSERT_TRUE(boxesOf(core::BoxKind::Error).isEmpty()) << boxesOf(core::BoxKind::Error).value(0).text.toStdString();
    const QString file = exe + QStringLiteral("DefaultSettings.ini");
    const QByteArray text = readFile(file);
    ASSERT_FALSE(text.isEmpty());
    // The written bytes go through the reader that loading relies on, and the stored values are
    // then matched by kind: combos by index, edits by text.
    const ParamLoad stored = ReadDefaultSettings(text, QStringLiteral("qM5C"), ShownFileControls(*window));
    ASSERT_TRUE(stored.ok()) << LoadRefusalMessage(stored).toStdString();
    const ShownControls shown = ShownFileControls(*window);
    for (const LoadedValue& v : stored.values) {
        if (v.kind == FileValueKind::Index)
            EXPECT_EQ(v.index, shown[v.control].index) << v.control.toStdString();
        else
            EXPECT_EQ(v.text, shown[v.control].text) << v.control.toStdString();
    }
    // The loop above also passes when nothing was stored, so one known value is looked up in the
    // raw bytes.
    EXPECT_TRUE(text.contains("_Density=9"));

    // The next application of the model in factory mode loads the set.
    type("txtDensity", QStringLiteral("4"));
    window->ApplyCurPrtModel();
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QStringLiteral("9"));
}

TEST_F(ParamFilesWindow, OutsideFactoryModeNoDefaultSetIsWritten)
{
    connectTo("qM5C", 2);
    readAll();
    window->btnSetClick();
    // The same click in factory mode creates this file, so its absence shows that the mode
    // decides.
    EXPECT_FALSE(QFile::exists(exe + QStringLiteral("DefaultSettings.ini")));
}

TEST_F(ParamFilesWindow, ANameWithABlankReadFromThePrinterIsSavedAndLoadsBack)
{
    connectTo("qM5C", 2);
    readAll();
    // As the printer returns them; the typing filters of these edits would not take a blank or '#'.
    window->control<QLineEdit>(QStringLiteral("txtWName"))->setText(QStringLiteral("Lab Net"));
    // The outer blanks and the # matter here: a reader that trims values or takes # as the start
    // of a comment would give back another name.
    window->control<QLineEdit>(QStringLiteral("txtBTName"))->setText(QStringLiteral(" bt #1 "));
    const QStringList saved = fileControls();
    const QString path = root + QStringLiteral("/names.prt");
    boxes.clear();
    saveTo(path);
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    type("txtWName", QStringLiteral("Other"));
    type("txtBTName", QStringLiteral("Other"));
    loadFrom(path);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(fileControls(), saved);
    EXPECT_EQ(ctl<QLineEdit>("txtWName")->text(), QStringLiteral("Lab Net"));
    EXPECT_EQ(ctl<QLineEdit>("txtBTName")->text(), QStringLiteral(" bt #1 "));
}

TEST_F(ParamFilesWindow, AValueThatWouldBreakTheFileIsRefusedWhenSavedNamingItsKey)
{
    connectTo("qM5C", 2);
    readAll();
    const QString path = root + QStringLiteral("/kept.prt");
    writeFile(path, "[ParaConfig]\r\n_PrintMode=qM5C\r\n");
    // Pasted into the edit: a line edit keeps the CR LF.
    window->control<QLineEdit>(QStringLiteral("txtBTName"))->setText(QStringLiteral("bt\r\n_DHCP=2"));
    boxes.clear();
    // Written as it stands, this name would end its line after "bt" and leave _DHCP=2 as an entry
    // of its own, which the next load would take as a setting. The refusal has to come before the
    // earlier file is touched.
    saveTo(path);
    EXPECT_EQ(readFile(path), QByteArray("[ParaConfig]\r\n_PrintMode=qM5C\r\n"));
    ASSERT_EQ(boxesOf(core::BoxKind::Error).size(), 1);
    const QString text = boxesOf(core::BoxKind::Error)[0].text;
    EXPECT_TRUE(text.startsWith(lang(QStringLiteral("1033"), "ParamFile_SaveFailed").section(u'%', 0, 0)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("_BTName"))) << text.toStdString();
}

TEST_F(ParamFilesWindow, OnAGenerationOnePrinterTheParityIsStoredAtItsPlaceInTheParityList)
{
    connectTo("qM5C", 1);
    window->ApplyCurPrtModel();
    auto* parity = ctl<QComboBox>("cbbParity");
    ASSERT_NE(parity, nullptr);
    QStringList items;
    for (int i = 0; i < parity->count(); ++i)
        items << parity->itemText(i);
    // The order is checked first because the file stores the index: Odd is the third item, so it
    // is written as 2.
    EXPECT_EQ(items, (QStringList{"None", "Even", "Odd"}));
    parity->setCurrentIndex(parity->findText(QStringLiteral("Odd")));
    const QString path = root + QStringLiteral("/parity.prt");
    saveTo(path);
    // The line breaks on both sides pin the whole line; _Parity=20 would not match.
    EXPECT_TRUE(readFile(path).contains("\r\n_Parity=2\r\n"));
    parity->setCurrentIndex(0);
    loadFrom(path);
    EXPECT_EQ(parity->currentText(), QStringLiteral("Odd"));
}

// A full default set of qM5C as the factory saved it: `speed` is the index of the print speed.
void writeDefaultSet(const QString& path, int speed)
{
    // Built from the full key list so that no key is missing: combos get index 0, edits get -1 and
    // an empty text. Speed and density are then overwritten; the density 9 is the mark by which
    // the tests see that the set was loaded.
    ShownControls shown;
    for (const ParamFileKey& key : kDefaultSettingsKeys) {
        ShownControl c;
        c.combo = key.kind == FileValueKind::Index;
        c.index = c.combo ? 0 : -1;
        shown.insert(QLatin1String(key.control.data(), qsizetype(key.control.size())), c);
    }
    shown[QStringLiteral("cmbPrintSpeed")].index = speed;
    shown[QStringLiteral("txtDensity")].text = QStringLiteral("9");
    ParamSave why;
    ASSERT_TRUE(SaveDefaultSet(path, QStringLiteral("qM5C"), shown, {}, why)) << SaveRefusalMessage(why).toStdString();
}

TEST_F(ParamFilesWindow, AFactoryStartLoadsADefaultSetWithAHighSpeed)
{
    // qM5C at 203 dots per inch offers the speeds 2 to 5: index 3 is "5", beyond the list the window has
    // before the printer's resolution is known.
    writeDefaultSet(exe + QStringLiteral("DefaultSettings.ini"), 3);
    startInFactoryModeWith("qM5C");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(ctl<QComboBox>("cmbPrintSpeed")->currentIndex(), 3);
    EXPECT_EQ(ctl<QComboBox>("cmbPrintSpeed")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QStringLiteral("9"));
}

TEST_F(ParamFilesWindow, ASpeedBeyondTheListLeavesOnlyThatComboWithoutASelection)
{
    // With the four speeds 2 to 5 the valid indexes are 0 to 3, so 9 selects nothing. Saving
    // accepts it all the same; only the load meets the real list.
    writeDefaultSet(exe + QStringLiteral("DefaultSettings.ini"), 9);
    startInFactoryModeWith("qM5C");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(ctl<QComboBox>("cmbPrintSpeed")->currentIndex(), -1);
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QStringLiteral("9"));
}

TEST_F(ParamFilesWindow, ADamagedLineInAnotherModelsSectionDoesNotStopTheFactorySet)
{
    const QString file = exe + QStringLiteral("DefaultSettings.ini");
    writeDefaultSet(file, 1);
    QByteArray bytes = readFile(file);
    // One foreign section has a control byte inside a line, and another header lacks its closing
    // bracket. The qM5C section behind them is intact, so its set must still load.
    bytes.prepend("[U570]\r\n_Ribbon=0\r\nbt\x01_DHCP=2\r\n[qR5A\r\n\r\n");
    writeFile(file, bytes);
    startInFactoryModeWith("qM5C");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QStringLiteral("9"));

    // The model's own section damaged: its set is refused, naming the line.
    bytes = readFile(file);
    const qsizetype at = bytes.indexOf("[qM5C]\r\n") + 8;
    bytes.insert(at, "garbage\r\n");
    const int line = int(bytes.left(at).count('\n')) + 1;
    writeFile(file, bytes);
    // 4 differs from the stored 9, so it would not survive if the refused set were applied.
    type("txtDensity", QStringLiteral("4"));
    boxes.clear();
    window->ApplyCurPrtModel();
    EXPECT_EQ(ctl<QLineEdit>("txtDensity")->text(), QStringLiteral("4"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Line %1").arg(line))) << boxes.boxes()[0].text.toStdString();
}

} // namespace

// Tests of the identity choice lists: line files, the printer-name ini, names refused for the lists, and the list editor.
#include "../shipped_language.h"
#include "../private_folders.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "platform/ini_file.h"
#include "tools/identity_dialogs.h"
#include "tools/identity_lists.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Runs the lists and the editor on files in private folders, with recorded dialog boxes and the
// shipped texts, so nothing reaches the user's own lists or waits for an answer.
class IdentityListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(folders.valid());
        ResetGlobals();
        // Set after ResetGlobals, so that the reset cannot undo it. From here on the editor and
        // the form find their list files in the private folder.
        AppDir = folders.exe;
        core::setDialogService(&boxes);
        english_.emplace();
    }
    void TearDown() override
    {
        // The texts go before the second ResetGlobals, mirroring SetUp, where they came after the
        // first one. The optional exists for this: a plain member would outlive TearDown.
        english_.reset();
        core::setDialogService(nullptr);
        ResetGlobals();
    }
    // The name is appended directly, so folders.exe must end with a separator.
    QString path(const char* name) const { return folders.exe + QLatin1String(name); }
    // Replaces the whole file. It is opened without text mode, so the line ends on disk are
    // exactly the bytes given. The file is closed when f goes out of scope, before the code under
    // test reads it. A failed ASSERT marks the test as failed but only leaves this helper.
    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        // The marker keeps a file that is not there apart from an empty one, which matters where
        // an emptied list is compared with QByteArray().
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Keeps the order in which the boxes appeared, so one comparison checks number, order and
    // wording.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : boxes.boxes())
            out << b.text;
        return out;
    }

    PrivateFolders folders;
    core::RecordingDialogService boxes;
    std::optional<ShippedLanguage> english_;
};

// A name as the user might enter it, with the one fault CheckListName must report for it.
struct NameCase {
    const char* name;
    const char* text;
    idlist::NameFault fault;
};
// Manufacturer names serve as section names in the printer-name ini, where "]" ends a section
// header and "=" parts key from value. Blanks alone count as Empty, so a name is judged by what is
// left after trimming.
const NameCase kNames[] = {
    {"a plain name", "SIM PRINTER 2", idlist::NameFault::None},
    {"an empty name", "", idlist::NameFault::Empty},
    {"blanks only", "   ", idlist::NameFault::Empty},
    {"a comma", "A,B", idlist::NameFault::Comma},
    {"an equals sign", "A=B", idlist::NameFault::Equals},
    {"a closing bracket", "A]B", idlist::NameFault::Bracket},
    {"a line break", "A\nB", idlist::NameFault::ControlChar},
    {"a tab", "A\tB", idlist::NameFault::ControlChar},
};

}  // namespace

TEST_F(IdentityListsTest, NamesWithACommaEqualsSignOrBracketAreRefused)
{
    for (const NameCase& c : kNames) {
        // All rows share one EXPECT line, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idlist::CheckListName(QString::fromUtf8(c.text)), c.fault);
    }
}

TEST_F(IdentityListsTest, ABlankFirstLineIsSkippedOnlyWhenAsked)
{
    // The first line holds two blanks and no other text. It counts as blank when skipping is asked
    // for and is otherwise kept as it stands. The line end after BETA adds no empty item.
    write(path("Manufacturer.txt"), "  \r\nALPHA\r\nBETA\r\n");
    EXPECT_EQ(idlist::ReadLineFile(path("Manufacturer.txt"), true), (QStringList{"ALPHA", "BETA"}));
    EXPECT_EQ(idlist::ReadLineFile(path("Manufacturer.txt"), false), (QStringList{"  ", "ALPHA", "BETA"}));
    // A missing file reads like an empty list and is not reported as an error.
    EXPECT_TRUE(idlist::ReadLineFile(path("Missing.txt"), false).isEmpty());
}

TEST_F(IdentityListsTest, LineFilesAreWrittenWithCrLfBetweenItemsOnly)
{
    ASSERT_TRUE(idlist::WriteLineFile(path("HeadFactory.txt"), {"ONE", "TWO"}));
    EXPECT_EQ(read(path("HeadFactory.txt")), QByteArray("ONE\r\nTWO"));
    // An empty list leaves a file of zero bytes: the old content is replaced and the file is not
    // removed.
    ASSERT_TRUE(idlist::WriteLineFile(path("HeadFactory.txt"), {}));
    EXPECT_EQ(read(path("HeadFactory.txt")), QByteArray());
    // Lists the whole folder, so a temporary file that a write left behind would show up here.
    EXPECT_EQ(QDir(folders.exe).entryList(QDir::Files), QStringList{"HeadFactory.txt"}) << "no file left beside";
}

TEST_F(IdentityListsTest, PrinterNamesLiveInTheManufacturersSection)
{
    const QString ini = path("PrinterList.ini");
    ASSERT_TRUE(idlist::WritePrinterNames(ini, QStringLiteral("ACME"), {"P1", "P2"}));
    // A second manufacturer in the same file: the reads below show that writing one section leaves
    // the other as it was.
    ASSERT_TRUE(idlist::WritePrinterNames(ini, QStringLiteral("OTHER"), {"Q"}));
    EXPECT_EQ(idlist::ReadPrinterNames(ini, QStringLiteral("ACME")), (QStringList{"P1", "P2"}));
    EXPECT_EQ(idlist::ReadPrinterNames(ini, QStringLiteral("OTHER")), QStringList{"Q"});
    // The bracket would end the section header early, so the write is refused and reports false.
    EXPECT_FALSE(idlist::WritePrinterNames(ini, QStringLiteral("BAD]NAME"), {"X"}));
    ASSERT_TRUE(idlist::WritePrinterNames(ini, QStringLiteral("ACME"), {}));
    EXPECT_TRUE(idlist::ReadPrinterNames(ini, QStringLiteral("ACME")).isEmpty());
}

TEST_F(IdentityListsTest, EditorShowsTheListWithoutABlankFirstLine)
{
    write(path("Manufacturer.txt"), "\r\nALPHA\r\nBETA");
    // The constructor loads the list, so the items can be checked at once. The second argument
    // matters for printer names only and is empty for the other kinds.
    TForm4 editor(idlist::ListKind::Manufacturers, QString());
    auto* list = editor.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("ALPHA"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Manufacturer - edit"));
}

TEST_F(IdentityListsTest, EditorRefusesAnExistingNameAndANameTheListsCannotHold)
{
    write(path("Manufacturer.txt"), "ALPHA\r\nBETA");
    TForm4 editor(idlist::ListKind::Manufacturers, QString());
    auto* edit = editor.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* add = editor.findChild<QPushButton*>(QStringLiteral("btnIPOK"));
    edit->setText(QStringLiteral("ALPHA"));
    add->click();
    edit->setText(QStringLiteral("GAMMA,DELTA"));
    add->click();
    edit->setText(QStringLiteral("X=Y"));
    add->click();
    const QString refused = ShippedLanguage::text("Lang_Svc_ListNameRefused");
    // The duplicate has a text of its own, while the comma and the equals sign share one. The file
    // must be untouched after all three.
    EXPECT_EQ(boxTexts(), (QStringList{QString::fromUtf8(kIdentityTextExists), refused, refused}));
    EXPECT_EQ(read(path("Manufacturer.txt")), QByteArray("ALPHA\r\nBETA"));
    edit->setText(QStringLiteral("  GAMMA  "));
    add->click();
    // The name is trimmed and added at the end, and the file is written with the click itself,
    // without waiting for the editor to close.
    EXPECT_EQ(read(path("Manufacturer.txt")), QByteArray("ALPHA\r\nBETA\r\nGAMMA"));
}

TEST_F(IdentityListsTest, EditorDeletesOnlyAfterTheQuestionIsAnsweredOk)
{
    write(path("ScreenName.txt"), "S1\r\nS2");
    TForm4 editor(idlist::ListKind::ScreenNames, QString());
    auto* list = editor.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    list->setCurrentRow(0);
    // The recorder gives this answer to questions: false stands for a cancelled one, true for OK.
    boxes.answer = false;
    editor.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(read(path("ScreenName.txt")), QByteArray("S1\r\nS2"));
    boxes.answer = true;
    // Nothing is selected again in between, so the refused deletion must also have kept the
    // selection on S1.
    editor.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(read(path("ScreenName.txt")), QByteArray("S2"));
    // Button2 empties the whole list, after a question of its own. With the two from Button1 that
    // makes the three boxes counted below.
    editor.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    EXPECT_EQ(read(path("ScreenName.txt")), QByteArray());
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(kIdentityTextConfirmDelete));
}

// Every button of the editor says why it did nothing: an empty name, no name selected, an empty list. Texts
// from the shipped English file.
TEST_F(IdentityListsTest, EditorButtonsThatHaveNothingToDoSaySo)
{
    core::setLangTextProvider([](const QString& key) {
        return platform::IniFile(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_1033.ini"))
            .readString(QStringLiteral("1033"), key);
    });
    TForm4 editor(idlist::ListKind::ScreenNames, QString());
    // Three blanks are trimmed to nothing, so this counts as no name entered.
    editor.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("   "));
    editor.findChild<QPushButton*>(QStringLiteral("btnIPOK"))->click();
    editor.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    editor.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    // One box per click: with nothing selected or an empty list, the question about deleting must
    // not come up.
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Please enter the name to add."));
    EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Please select the name to delete."));
    EXPECT_EQ(boxes.boxes()[2].text, QStringLiteral("The list is empty; there is nothing to delete."));
    for (const auto& b : boxes.boxes())
        EXPECT_EQ(b.kind, core::BoxKind::Info);
    EXPECT_FALSE(QFileInfo::exists(path("ScreenName.txt"))) << "nothing written";
}

// Entering the print-head or screen combo reloads its list; a name the user typed that the list lacks stays.
TEST_F(IdentityListsTest, EnteringTheHeadOrScreenComboReloadsItsListAndKeepsATypedName)
{
    write(path("HeadFactory.txt"), "KYOCERA\r\nROHM");
    write(path("ScreenName.txt"), "\r\nLCD1\r\nLCD2");
    identity::Context ctx;
    ctx.generation = 1;
    ctx.model = QStringLiteral("qH5J");
    TForm5 form(nullptr, ctx);
    auto* head = form.findChild<QComboBox*>(QStringLiteral("ComboBox3"));
    auto* screen = form.findChild<QComboBox*>(QStringLiteral("ComboBox4"));
    head->setEditText(QStringLiteral("NEWHEAD"));
    screen->setEditText(QStringLiteral("NEWLCD"));
    // The handlers are called directly, so the test does not depend on the window getting the
    // keyboard focus.
    form.ComboBox3Enter();
    form.ComboBox4Enter();
    EXPECT_EQ(head->count(), 2);
    EXPECT_EQ(screen->count(), 2) << "the screen list skips its blank first line";
    EXPECT_EQ(head->currentText(), QStringLiteral("NEWHEAD"));
    EXPECT_EQ(screen->currentText(), QStringLiteral("NEWLCD"));
    // A name of the list is selected again after the reload.
    screen->setCurrentIndex(1);
    form.ComboBox4Enter();
    EXPECT_EQ(screen->currentText(), QStringLiteral("LCD2"));
    // The blank first line is not an entry, so LCD1 is 0 and LCD2 is 1, before and after the
    // reload.
    EXPECT_EQ(screen->currentIndex(), 1);
}

TEST_F(IdentityListsTest, PrinterNameEditorWritesThePlValueOfItsManufacturer)
{
    // For printer names the second argument is the manufacturer whose section is edited. The ini
    // does not exist yet, so the first name added has to create it.
    TForm4 editor(idlist::ListKind::PrinterNames, QStringLiteral("ACME"));
    editor.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("P9"));
    editor.findChild<QPushButton*>(QStringLiteral("btnIPOK"))->click();
    EXPECT_EQ(idlist::ReadPrinterNames(path("PrinterList.ini"), QStringLiteral("ACME")), QStringList{"P9"});
}

// The main window's menu items that open the key and font download windows, each with its kind.
#include "main_window_fixture.h"

#include "transfer/frame_down_key_fonts.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace
{

struct MenuCase {
    const char* item;
    const char* title; // the English window title, as the user reads it
    int kind; // the key frame's kind; 0 for the font window
    const char* name;
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadFrameMenuTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(DownloadFrameMenuTest, OpensItsWindowModallyWithItsKind)
{
    start();
    auto* action = window->findChild<QAction*>(QLatin1String(GetParam().item));
    ASSERT_NE(action, nullptr);
    QString title;
    int kind = -1;
    bool fontWindow = false;
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        if (auto* keys = qobject_cast<TfrmDownPaperRollKey*>(dialog))
            kind = keys->Frame()->Kind();
        fontWindow = qobject_cast<TfrmDownFonts*>(dialog) != nullptr;
        dialog->reject();
    });
    action->trigger();
    EXPECT_EQ(title, QString::fromUtf8(GetParam().title));
    if (GetParam().kind == 0) {
        EXPECT_TRUE(fontWindow);
    } else {
        EXPECT_EQ(kind, GetParam().kind);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, DownloadFrameMenuTest,
    ::testing::Values(MenuCase{"mitemDownPaperRollKey", "Download paper-roll key", 2, "PaperKey"},
                      MenuCase{"mitemDownCarbonBeltKey", "Download ribbon key", 3, "RibbonKey"},
                      MenuCase{"mitemDownPaperRollKey_2", "Download paper-roll key", 2, "PaperKeyDeveloper"},
                      MenuCase{"mitemDownCarbonBeltKey_2", "Download ribbon key", 3, "RibbonKeyDeveloper"},
                      MenuCase{"mitemDownFonts_2", "Fonts", 1, "FontsInKeyWindow"},
                      MenuCase{"mitemDownFonts", "Fonts", 0, "FontWindow"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// A download pressed before a file was chosen says what to choose and starts nothing.
struct EmptyPathCase {
    const char* item;
    const char* textKey;
    const char* name;
};

void PrintTo(const EmptyPathCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadFrameEmptyPathTest : public MainWindowTest, public ::testing::WithParamInterface<EmptyPathCase>
{
};

TEST_P(DownloadFrameEmptyPathTest, APressWithNoFileChosenSaysWhatToChoose)
{
    start();
    auto* action = window->findChild<QAction*>(QLatin1String(GetParam().item));
    ASSERT_NE(action, nullptr);
    boxes.clear();
    bool pressed = false;
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("txtFilePath_F"));
        auto* download = dialog->findChild<QAbstractButton*>(QStringLiteral("btnDLFont"));
        if (path != nullptr && download != nullptr) {
            path->clear();
            download->click();
            pressed = true;
        }
        dialog->reject();
    });
    action->trigger();
    ASSERT_TRUE(pressed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, lang(QStringLiteral("1033"), GetParam().textKey));
    EXPECT_FALSE(boxes.boxes()[0].text.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Items, DownloadFrameEmptyPathTest,
    ::testing::Values(EmptyPathCase{"mitemDownPaperRollKey", "Lang_Word_ChooseFileFirst", "PaperKey"},
                      EmptyPathCase{"mitemDownCarbonBeltKey", "Lang_Word_ChooseFileFirst", "RibbonKey"},
                      EmptyPathCase{"mitemDownFonts", "msgSF", "FontWindow"}),
    [](const ::testing::TestParamInfo<EmptyPathCase>& info) { return std::string(info.param.name); });

} // namespace

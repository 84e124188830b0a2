// The main window's font-library page and screen launchers: the frame in place of a page, the screen dialog refused on V20.
#include "main_window_fixture.h"

#include "mainwindow/mdlMainTexts.h"
#include "printer/mdlZumoVar.h"
#include "transfer/frame_down_font_lib.h"

#include <QGroupBox>

#include <QPushButton>

namespace {

TEST_F(MainWindowTest, TheFontLibraryPageIsTheFrameWithItsLanguageTexts)
{
    start();
    auto* frame = window->findChild<TfraDownFontLib*>(QStringLiteral("FraDownFontLib"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->btnDownload->text(), MainTexts.MsgDLText);
    EXPECT_FALSE(frame->btnDownload->isEnabled());
    EXPECT_EQ(frame->grpTitle->title(), ZumoVar->GetLangText(QStringLiteral("Lang_Word_DownFontLib")));
    // The window's own controls keep their names to themselves.
    EXPECT_NE(ctl<QPushButton>("btnDownload"), frame->btnDownload);
}

TEST_F(MainWindowTest, TheScreenDialogIsRefusedForV20PrintersWithAMessage)
{
    start();
    boxes.clear();
    ProtocolGeneration = 1;
    ctl<QPushButton>("btnScreen")->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes().first().text, ZumoVar->GetLangText(QStringLiteral("msgScreenFormV10Only")));
    EXPECT_FALSE(boxes.boxes().first().text.isEmpty());
}

}  // namespace

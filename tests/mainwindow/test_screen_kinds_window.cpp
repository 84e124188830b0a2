// The printer page's screen group against the simulator: the kinds it offers follow the printer's generation.
#include "read_write_window_fixture.h"

#include "printer/mdlZumoVar.h"

#include <QComboBox>
#include <QLabel>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

class ScreenKindsWindow : public ReadWriteWindowTest
{
protected:
    QStringList kinds()
    {
        QStringList out;
        auto* kind = ctl<QComboBox>("ComboBox1");
        for (int i = 0; i < kind->count(); ++i)
            out << kind->itemText(i);
        return out;
    }
    QString text(const char* key) { return ZumoVar->GetLangText(QLatin1String(key)); }
};

// At start the language is applied before the printer is asked its generation: the logo comes with the
// model's detection, not only with a later language switch.
TEST_F(ScreenKindsWindow, aV10PrinterOffersTheLogoOnceItsGenerationIsKnown)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 2));
    window->ApplyCurPrtModel();
    EXPECT_EQ(kinds(), (QStringList{text("FormScreen_pct1"), text("FormScreen_pct2")}));
    // Choosing the logo shows its id row.
    ctl<QComboBox>("ComboBox1")->setCurrentIndex(1);
    EXPECT_FALSE(ctl("Edit2")->isHidden());
    EXPECT_TRUE(ctl("cmbDFUType")->isHidden());
}

TEST_F(ScreenKindsWindow, aV20PrinterOffersScreenFilesOnly)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1));
    window->ApplyCurPrtModel();
    EXPECT_EQ(kinds(), QStringList{text("FormScreen_pct1")});
}

}  // namespace

// A language switch while the program runs: after switching through every language, the window shows what a
// fresh start in the language shows, and every setting keeps its value.
#include "language_files.h"
#include "read_write_window_fixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <string>

namespace
{

using namespace read_write_window_test;

// The languages of the shipped files, in the order of their list.
const char* const kLanguages[] = {"2052", "1033", "1028", "1034", "1049", "1046", "1041", "1036"};

std::string caseName(const testing::TestParamInfo<const char*>& info)
{
    const std::string name = languageName(info.param);
    return name.empty() ? std::string("Language") : name;
}

// The width of a control on show (a control never shown has not been laid out).
QString widthOf(const QWidget* w)
{
    return w->isVisible() ? QStringLiteral(" (width %1)").arg(w->width()) : QString();
}

// What the window shows, control by control: "name: texts" (a name met twice gets "#2"). Captions, tab texts,
// the items of a list and its selection, the contents of edits, menu items, whether a control is hidden, and
// the widths of tabs and tool-bar buttons (which follow their captions).
QMap<QString, QString> windowPicture(QWidget* top)
{
    QMap<QString, QString> out;
    const auto add = [&out](const QString& name, const QString& what) {
        QString key = name;
        for (int n = 2; out.contains(key); ++n)
            key = name + QStringLiteral("#%1").arg(n);
        out.insert(key, what);
    };
    add(QStringLiteral("window title"), top->windowTitle());
    for (QWidget* w : top->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // Qt's own parts (a tab bar's scroll buttons) are not the window's controls.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QTabBar*>(w->parentWidget()))
            continue;
        QString what = w->isHidden() ? QStringLiteral("[hidden] ") : QString();
        if (!w->isEnabled())
            what += QStringLiteral("[disabled] ");
        if (auto* l = qobject_cast<QLabel*>(w)) {
            what += l->text();
        } else if (auto* t = qobject_cast<QToolButton*>(w)) {
            what += t->text() + widthOf(t);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            what += b->text() + widthOf(b);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            what += g->title();
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                what += tabs->tabText(i) +
                        (tabs->isVisible() ? QStringLiteral(" (width %1)").arg(tabs->tabBar()->tabRect(i).width())
                                           : QString()) +
                        QStringLiteral(" | ");
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            what += items.join(QStringLiteral(" | ")) + QStringLiteral(" [selected %1]").arg(c->currentIndex());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            what += e->text() + (e->placeholderText().isEmpty() ? QString() : QStringLiteral(" [hint: ") + e->placeholderText() + u']');
        } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
            what += e->toPlainText();
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                what += tree->headerItem()->text(i) + QStringLiteral(" | ");
        } else if (w->toolTip().isEmpty()) {
            continue;
        }
        if (!w->toolTip().isEmpty())
            what += QStringLiteral(" [tip: ") + w->toolTip() + u']';
        add(name, what);
    }
    for (QAction* a : top->findChildren<QAction*>()) {
        if (!a->objectName().isEmpty())
            add(a->objectName(), a->text() + (a->toolTip() != a->text() ? QStringLiteral(" [tip: ") + a->toolTip() + u']'
                                                                       : QString()));
    }
    return out;
}

// The selection of every list of the settings pages.
QMap<QString, int> selections(QWidget* top)
{
    QMap<QString, int> out;
    for (QComboBox* c : top->findChildren<QComboBox*>()) {
        if (!c->objectName().isEmpty() && c->objectName() != QLatin1String("cbbLanguageList"))
            out.insert(c->objectName(), c->currentIndex());
    }
    return out;
}

// The differences between two pictures of the window, one line each.
QStringList differences(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            out << it.key() + QStringLiteral(": missing");
        else if (actual.value(it.key()) != it.value())
            out << it.key() + QStringLiteral(": \"") + actual.value(it.key()) + QStringLiteral("\", fresh start: \"") +
                       it.value() + u'"';
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            out << it.key() + QStringLiteral(": not in a fresh start");
    }
    return out;
}

class LanguageSwitchWindow : public ReadWriteWindowTest, public testing::WithParamInterface<const char*>
{
protected:
    static constexpr const char* kModel = "qM5C";
    static constexpr int kGeneration = 2;

    // What the user has done before looking: read every setting, asked the printer's state and looked at
    // the fonts page (which asks the free memory).
    void useTheWindow()
    {
        ASSERT_NO_FATAL_FAILURE(readAll());
        ASSERT_TRUE(ctl("btnSet")->isEnabled());
        window->btnGetStateClick();
        ASSERT_FALSE(ctl<QTextEdit>("REStatus")->toPlainText().isEmpty());
        ctl<QToolButton>("btnT_Fonts")->click();
        ASSERT_TRUE(waitFor([this] { return !ctl<QLabel>("lblSpace")->text().isEmpty(); }, 5000));
        ctl<QToolButton>("btnT_Config")->click();
        QCoreApplication::processEvents();
    }

    // The window after a fresh start in `id`, used as above: a system in that language, and the language file
    // naming it the default for systems whose language has no texts of its own.
    QMap<QString, QString> freshStart(const char* id)
    {
        systemLanguage = QString::fromLatin1(id).toUInt();
        EXPECT_TRUE(platform::IniFile(exe + QStringLiteral("UtilityLanguage.ini"))
                        .writeString(QStringLiteral("LanguageCollect"), QStringLiteral("DefaultLanguageID"),
                                     QLatin1String(id)));
        useBaseEdition();
        connectTo(kModel, kGeneration, {});
        EXPECT_EQ(CurLanguageId, QLatin1String(id));
        useTheWindow();
        const QMap<QString, QString> picture = windowPicture(window);
        shutDown();
        sim->stop();
        systemLanguage = 0;
        return picture;
    }

    void switchTo(const QString& id)
    {
        auto* languages = ctl<QComboBox>("cbbLanguageList");
        const int index = int(window->LanguageIds.indexOf(id));
        ASSERT_GE(index, 0) << id.toStdString() << " not in " << window->LanguageIds.join(u',').toStdString();
        choose(languages, index);
        ASSERT_EQ(CurLanguageId, id);
        QCoreApplication::processEvents();
    }
};

TEST_P(LanguageSwitchWindow, AfterSwitchingThroughEveryLanguageTheWindowShowsWhatAFreshStartShowsAndKeepsTheValues)
{
    const QString target = QLatin1String(GetParam());
    const QMap<QString, QString> fresh = freshStart(GetParam());
    ASSERT_FALSE(HasFatalFailure());

    // The base edition offers every language that has a file.
    ASSERT_NO_FATAL_FAILURE(useBaseEdition());
    ASSERT_NO_FATAL_FAILURE(connectTo(kModel, kGeneration, {QStringLiteral("-EN")}));
    ASSERT_NO_FATAL_FAILURE(useTheWindow());
    const QMap<QString, int> values = selections(window);
    // Every language once, back to English, then the language of the case.
    QStringList order;
    for (const char* id : kLanguages) {
        if (QLatin1String(id) != QLatin1String("1033"))
            order << QLatin1String(id);
    }
    order << QStringLiteral("1033");
    if (target != QLatin1String("1033"))
        order << target;
    for (const QString& id : order) {
        ASSERT_NO_FATAL_FAILURE(switchTo(id));
        const QMap<QString, int> now = selections(window);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            EXPECT_EQ(now.value(it.key(), -2), it.value()) << "after switching to " << id.toStdString() << ", "
                                                           << it.key().toStdString() << " lost its value";
        EXPECT_TRUE(ctl("btnSet")->isEnabled()) << "after switching to " << id.toStdString()
                                                << " every value is still there: Write stays possible";
    }
    const QStringList diff = differences(fresh, windowPicture(window));
    EXPECT_TRUE(diff.isEmpty()) << diff.size() << " differences:\n" << diff.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageSwitchWindow, testing::ValuesIn(kLanguages), caseName);

class LanguageSwitchSettings : public ReadWriteWindowTest
{
};

// What the printer gets from Write does not depend on the language the window was switched to.
TEST_F(LanguageSwitchSettings, WriteAfterASwitchSendsTheValuesReadBefore)
{
    ASSERT_NO_FATAL_FAILURE(useBaseEdition());
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 2));
    ASSERT_NO_FATAL_FAILURE(readAll());
    sim->clearLog();
    window->btnSetClick();
    const QStringList written = settingCommands();
    ASSERT_FALSE(written.isEmpty());

    ASSERT_NO_FATAL_FAILURE(readAll());
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    for (const char* id : {"1049", "1036"}) {
        choose(languages, int(window->LanguageIds.indexOf(QLatin1String(id))));
        ASSERT_EQ(CurLanguageId, QLatin1String(id));
    }
    ASSERT_TRUE(ctl("btnSet")->isEnabled());
    sim->clearLog();
    boxes.clear();
    window->btnSetClick();
    EXPECT_EQ(settingCommands(), written);
    EXPECT_TRUE(boxesOf(core::BoxKind::Error).isEmpty());
}

TEST_F(LanguageSwitchSettings, AChoiceTheNewListsCannotShowDisablesWriteAndAsksForARead)
{
    ASSERT_NO_FATAL_FAILURE(useBaseEdition());
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 2));
    ASSERT_NO_FATAL_FAILURE(readAll());
    ASSERT_TRUE(ctl("btnSet")->isEnabled());
    // A paper type shown that the printer's lists do not offer (as a damaged file could leave it).
    auto* paper = ctl<QComboBox>("cmbPaperSensor");
    paper->addItem(QStringLiteral("(other)"));
    paper->setCurrentIndex(paper->count() - 1);
    boxes.clear();

    choose(ctl<QComboBox>("cbbLanguageList"), int(window->LanguageIds.indexOf(QStringLiteral("1036"))));
    ASSERT_EQ(CurLanguageId, QStringLiteral("1036"));
    EXPECT_FALSE(ctl("btnSet")->isEnabled());
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, lang(QStringLiteral("1036"), "Lang_ReadAgainAfterLanguage"));
    // The other choices stay.
    EXPECT_GE(ctl<QComboBox>("cmbZPrintMode")->currentIndex(), 0);
}

class LanguageSwitchByteCounts : public ReadWriteWindowTest
{
protected:
    // The free-memory caption of `id` with the two figures put in.
    QString spaceInfo(const char* id, const QString& free, const QString& used) const
    {
        return lang(QLatin1String(id), "SpaceInfo").replace(QStringLiteral("{0}"), free).replace(QStringLiteral("{1}"), used);
    }
};

TEST_F(LanguageSwitchByteCounts, FreeMemoryFiguresAreGroupedAsTheLanguageWritesNumbers)
{
    ASSERT_NO_FATAL_FAILURE(useBaseEdition());
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 2));
    ASSERT_NO_FATAL_FAILURE(readAll());
    ctl<QToolButton>("btnT_Fonts")->click();
    auto* space = ctl<QLabel>("lblSpace_Font");
    ASSERT_TRUE(waitFor([space] { return !space->text().isEmpty(); }, 5000));
    // The simulated printer has 1,047,552 bytes free and 1,024 used.
    EXPECT_EQ(space->text(), spaceInfo("1033", QStringLiteral("1,047,552"), QStringLiteral("1,024")));

    // Russian groups digits with a (no-break) space, never with a comma.
    auto* languages = ctl<QComboBox>("cbbLanguageList");
    choose(languages, int(window->LanguageIds.indexOf(QStringLiteral("1049"))));
    ASSERT_EQ(CurLanguageId, QStringLiteral("1049"));
    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(space->text(), spaceInfo("1049", QStringLiteral("1") + nbsp + QStringLiteral("047") + nbsp +
                                                     QStringLiteral("552"),
                                       QStringLiteral("1") + nbsp + QStringLiteral("024")));
}

} // namespace

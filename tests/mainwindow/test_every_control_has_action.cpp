// Walks every button and menu item of both main windows (normal and factory mode, several models) and fails on any shown and enabled one without an action.
#include "main_window_fixture.h"

#include "mainwindow/frm_SetTool2.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace
{

// QObject::receivers is protected; naming it through a class derived from QObject gives a pointer to
// the member that works on any object.
struct Receivers : QObject {
    static int of(const QObject* object, const char* signal)
    {
        return (object->*(&Receivers::receivers))(signal);
    }
};

bool buttonHasAction(const QAbstractButton* b)
{
    for (const char* signal : {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))}) {
        if (Receivers::of(b, signal) > 0)
            return true;
    }
    if (const QButtonGroup* group = b->group()) {
        if (Receivers::of(group, SIGNAL(idClicked(int))) > 0 ||
            Receivers::of(group, SIGNAL(buttonClicked(QAbstractButton*))) > 0)
            return true;
    }
    if (const auto* box = qobject_cast<const QDialogButtonBox*>(b->parent())) {
        for (const char* signal : {SIGNAL(clicked(QAbstractButton*)), SIGNAL(accepted()), SIGNAL(rejected())}) {
            if (Receivers::of(box, signal) > 0)
                return true;
        }
    }
    // A tool button may carry its action as its default action or a menu.
    if (const auto* tool = qobject_cast<const QToolButton*>(b); tool && (tool->defaultAction() || tool->menu()))
        return true;
    return false;
}

// Shown when the user can reach it: every hidden ancestor is a page of a page stack (a tool-bar page or
// a settings tab), which the user brings to the front.
bool reachable(const QWidget* w, const QWidget* window)
{
    for (const QWidget* a = w; a != nullptr && a != window; a = a->parentWidget()) {
        if (a->isHidden() && qobject_cast<const QStackedWidget*>(a->parentWidget()) == nullptr)
            return false;
    }
    return true;
}

// Controls inside Qt's own composite widgets (tab bar scroll arrows and the like) belong to them.
bool ownedByQt(const QWidget* w)
{
    return qobject_cast<const QTabBar*>(w->parentWidget()) != nullptr || w->objectName().startsWith(u"qt_");
}

QString pathOf(const QObject* o)
{
    QStringList names;
    for (; o != nullptr; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return names.join(QLatin1Char('/'));
}

// Every shown, enabled button without an action; every button without an action that is disabled but
// does not say why.
QStringList buttonsWithoutAction(const QWidget* window)
{
    QStringList out;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (ownedByQt(b) || !reachable(b, window) || buttonHasAction(b))
            continue;
        // Check boxes and radio buttons are choices that the settings read; they act through their state.
        if (b->isCheckable() && qobject_cast<const QToolButton*>(b) == nullptr &&
            b->inherits("QPushButton") == false)
            continue;
        const bool enabled = !b->testAttribute(Qt::WA_ForceDisabled);
        if (enabled || b->toolTip().isEmpty())
            out << pathOf(b) + (enabled ? QStringLiteral(" (enabled)") : QStringLiteral(" (disabled, no tooltip)"));
    }
    return out;
}

// Every menu item (shown or kept for the debug mode) without an action, unless it is disabled and says why.
void walkMenu(const QMenu* menu, QStringList& out, int& walked)
{
    // A menu's own triggered signal is not looked at: Qt connects every sub-menu's to its parent menu.
    // Each menu holding an action listens to its triggered signal itself; only listeners beyond those act.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu() != nullptr) {
            walkMenu(a->menu(), out, walked);
            continue;
        }
        ++walked;
        int menusHolding = 0;
        for (const QObject* o : a->associatedObjects())
            menusHolding += qobject_cast<const QMenu*>(o) != nullptr ? 1 : 0;
        const bool acts = Receivers::of(a, SIGNAL(triggered(bool))) > menusHolding ||
                          Receivers::of(a, SIGNAL(toggled(bool))) > 0;
        if (acts)
            continue;
        if (a->isEnabled() || a->toolTip().isEmpty() || a->toolTip() == a->text())
            out << pathOf(menu) + QLatin1Char('/') + a->objectName() +
                       (a->isEnabled() ? QStringLiteral(" (enabled)") : QStringLiteral(" (disabled, no tooltip)"));
    }
}

// `walked` receives the number of items looked at.
QStringList menuItemsWithoutAction(const QWidget* window, int& walked)
{
    QStringList out;
    walked = 0;
    for (const QMenu* menu : window->findChildren<QMenu*>()) {
        // Sub-menus are walked from the menu that holds them.
        bool held = false;
        for (const QObject* o : menu->menuAction()->associatedObjects())
            held = held || (o != menu && qobject_cast<const QMenu*>(o) != nullptr);
        if (!held)
            walkMenu(menu, out, walked);
    }
    out.removeDuplicates();
    return out;
}

// The walk itself: it finds what has no action, and accepts what acts or says why it cannot.
TEST(EveryControlWalk, FindsButtonsAndItemsWithoutAction)
{
    QWidget window;
    auto* wired = new QPushButton(&window);
    wired->setObjectName(QStringLiteral("wired"));
    QObject::connect(wired, &QPushButton::clicked, &window, [] {});
    auto* idle = new QPushButton(&window);
    idle->setObjectName(QStringLiteral("idle"));
    auto* explained = new QPushButton(&window);
    explained->setObjectName(QStringLiteral("explained"));
    explained->setEnabled(false);
    explained->setToolTip(QStringLiteral("not yet"));
    auto* hidden = new QPushButton(&window);
    hidden->setObjectName(QStringLiteral("hidden"));
    hidden->hide();
    EXPECT_EQ(buttonsWithoutAction(&window), QStringList{QStringLiteral("QWidget/idle (enabled)")});

    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("menu"));
    QAction* acting = menu->addAction(QStringLiteral("acting"));
    acting->setObjectName(QStringLiteral("acting"));
    QObject::connect(acting, &QAction::triggered, &window, [] {});
    QMenu* sub = menu->addMenu(QStringLiteral("sub"));
    QAction* silent = sub->addAction(QStringLiteral("silent"));
    silent->setObjectName(QStringLiteral("silent"));
    QAction* off = sub->addAction(QStringLiteral("off"));
    off->setObjectName(QStringLiteral("off"));
    off->setEnabled(false);
    int walked = 0;
    const QStringList items = menuItemsWithoutAction(&window, walked);
    EXPECT_EQ(walked, 3);
    ASSERT_EQ(items.size(), 2) << items.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(items[0].endsWith(QStringLiteral("/silent (enabled)"))) << items[0].toStdString();
    EXPECT_TRUE(items[1].endsWith(QStringLiteral("/off (disabled, no tooltip)"))) << items[1].toStdString();
}

struct WalkCase {
    const char* name;
    bool factory;
    const char* model;  // selected and applied before the walk
};
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class EveryControlHasAction : public MainWindowTest, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(EveryControlHasAction, MainWindow)
{
    const WalkCase& c = GetParam();
    QStringList args{QStringLiteral("-EN")};
    if (c.factory)
        args = {QStringLiteral("-Factory")};
    ASSERT_NO_FATAL_FAILURE(start(args));
    window->SelectPrtModel(QLatin1String(c.model));
    window->ApplyCurPrtModel();
    const QStringList buttons = buttonsWithoutAction(window);
    EXPECT_TRUE(buttons.isEmpty()) << buttons.join(QLatin1Char('\n')).toStdString();
    int walked = 0;
    const QStringList items = menuItemsWithoutAction(window, walked);
    EXPECT_TRUE(items.isEmpty()) << items.join(QLatin1Char('\n')).toStdString();
    // The walk saw every item of the "more" menu with its developer menu, and the tool-bar menu.
    EXPECT_GE(walked, 38);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EveryControlHasAction,
    ::testing::Values(WalkCase{"NormalV20", false, "qM5C"}, WalkCase{"FactoryV20", true, "qM5C"},
                      WalkCase{"NormalV10Screen", false, "DX530C"}, WalkCase{"FactoryV10Screen", true, "DX530C"},
                      WalkCase{"FactoryDisplayLanguage", true, "qR5N"}, WalkCase{"NormalKeyOnly", false, "MV580"}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

class EveryControlHasActionAlt : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(EveryControlHasActionAlt, AlternativeMainWindow)
{
    QFile f(exe + QStringLiteral("Option.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Option]\r\nToolType=Velka\r\nOemCo=Velka_Trinek\r\n");
    f.close();
    runStartUp(GetParam() ? QStringList{QStringLiteral("-Factory")} : QStringList{QStringLiteral("-EN")});
    ASSERT_FALSE(frmSetTool2.isNull());
    const QStringList buttons = buttonsWithoutAction(frmSetTool2.data());
    EXPECT_TRUE(buttons.isEmpty()) << buttons.join(QLatin1Char('\n')).toStdString();
    int walked = 0;
    const QStringList items = menuItemsWithoutAction(frmSetTool2.data(), walked);
    EXPECT_TRUE(items.isEmpty()) << items.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(walked, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryControlHasActionAlt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Factory" : "Normal");
                         });

} // namespace

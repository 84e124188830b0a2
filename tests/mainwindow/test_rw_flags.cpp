// Tests of the read/write check boxes: their fixed list and the walks that show, hide, tick and untick them.
#include "mainwindow/rw_flags.h"

#include <QCheckBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The list as the window has always registered it.
const char* const kExpectedOrder[] = {
    "chkRwFlag_Ribbon", "chkRwFlag_ZPrintMode", "chkRwFlag_ZMediaPowerUp", "chkRwFlag_ZHeadClose",
    "chkRwFlag_Protocol", "chkRwFlag_PaperSensor", "chkRwFlag_SensorSelect", "chkRwFlag_BuzzerVolume",
    "chkRwFlag_MaxiMumLen", "chkRwFlag_TearOff", "chkRwFlag_Speed", "chkRwFlag_Density",
    "chkRwFlag_ReprintAfterError", "chkRwFlag_HeatAdj",
    "chkPrintMode", "chkRiband", "CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox10",
    "CheckBox11", "CheckBox12", "CheckBox13",
    "chkRwFlag_ZplZPrintWidth", "chkRwFlag_ZplZControlPrefix", "chkRwFlag_ZplZFormatPrefix",
    "chkRwFlag_ZplZDelimiterChar", "chkRwFlag_ZplZLabelTop", "chkRwFlag_ZplZLeftPosition",
    "chkRwFlag_DplDControlCodes", "chkRwFlag_DplDLabelWidth", "chkRwFlag_DplDColumnOffset", "chkRwFlag_DplDRowOffset",
    "chkRwFlag_CommBaudRate", "chkRwFlag_CommDataBits", "chkRwFlag_CommParity", "chkRwFlag_CommFlowControl",
    "chkRwFlag_CommStopBits",
    "chkRwFlag_BtName", "chkRwFlag_BtPwd", "chkRwFlag_BtMacAddr", "chkRwFlag_BtSwitch", "chkRwFlag_BtSimplePairing",
    "chkRwFlag_EthDhcp", "chkRwFlag_EthIp", "chkRwFlag_EthSubNetmask", "chkRwFlag_EthGateway",
    "chkRwFlag_EthMacAddr", "chkRwFlag_EthSwitch",
    "CheckBox7", "CheckBox8", "CheckBox9",
    "chkRwFlag_WifiName", "chkRwFlag_WifiPwd", "chkRwFlag_WifiMode", "chkRwFlag_WifiDhcp", "chkRwFlag_WifiIp",
    "chkRwFlag_WifiSubNetmask", "chkRwFlag_WifiGateway", "chkRwFlag_WifiMacAddr", "chkRwFlag_WifiPwdNeeded",
    "chkRwFlag_WifiSwitch",
};

// A check box without widgets; every call is noted in a shared log.
struct FakeBox {
    // The member order matters: FakeWindow::add fills name and log by position and leaves the
    // other two at their defaults.
    std::string name;
    std::vector<std::string>* log = nullptr;
    bool visible = true;
    // Visible and unticked at the start, so hiding or ticking a box leaves a change the tests can
    // see.
    bool checked = false;
    void setVisible(bool v)
    {
        visible = v;
        log->push_back((v ? "show " : "hide ") + name);
    }
    void setChecked(bool c)
    {
        checked = c;
        log->push_back((c ? "tick " : "untick ") + name);
    }
    bool isChecked() const { return checked; }
};

// Stands in for the window that owns the boxes. Each box keeps the address of this object's log,
// so a FakeWindow has to stay where it was built; boxes moved to another one would go on writing
// to the old log.
struct FakeWindow {
    std::vector<std::string> log;
    std::map<QString, std::unique_ptr<FakeBox>> boxes;
    // Pass false to start with no boxes and add single ones, which leaves the other names missing
    // for the list to report.
    FakeWindow(bool withAll = true)
    {
        if (!withAll)
            return;
        for (const char* n : kExpectedOrder)
            add(n);
    }
    FakeBox* add(const char* n)
    {
        auto box = std::make_unique<FakeBox>(FakeBox{n, &log});
        // Taken before the move, after which box is empty. The FakeBox itself stays at the same
        // address, so pointers handed out remain valid until the window goes or the same name is
        // added again.
        FakeBox* raw = box.get();
        boxes[QLatin1String(n)] = std::move(box);
        return raw;
    }
    // Gives nullptr for an unknown name, as QWidget::findChild does, so the same kind of lookup
    // serves fake and real boxes.
    FakeBox* find(const QString& n)
    {
        const auto it = boxes.find(n);
        return it == boxes.end() ? nullptr : it->second.get();
    }
    // For names a test knows to be there: at() throws on a missing one instead of quietly adding
    // an empty entry.
    FakeBox& box(const char* n) { return *boxes.at(QLatin1String(n)); }
};

} // namespace

TEST(RwFlags, TheSixtyFourBoxesKeepTheirFixedOrder)
{
    // A differing number of names stops the build, so the loop below cannot run past the end of
    // kExpectedOrder.
    static_assert(std::size(kExpectedOrder) == kRwFlagCount);
    for (int i = 0; i < kRwFlagCount; ++i) {
        EXPECT_STREQ(kRwFlags[std::size_t(i)].name, kExpectedOrder[i]) << "position " << i;
        // The lookup by name has to lead back to the same position, since the tick bits are
        // addressed by it.
        EXPECT_EQ(RwFlagIndex(QLatin1String(kExpectedOrder[i])), i);
    }
    // Boxes per page, pages in tab order.
    const std::pair<RwFlagPage, int> perPage[] = {
        {RwFlagPage::Basic, 14}, {RwFlagPage::Second, 11}, {RwFlagPage::Zpl, 6},       {RwFlagPage::Dpl, 4},
        {RwFlagPage::Rs232, 5},  {RwFlagPage::Bluetooth, 5}, {RwFlagPage::Ethernet, 6}, {RwFlagPage::Ipv6, 3},
        {RwFlagPage::Wlan, 10},
    };
    // Runs on across the pages: Basic covers positions 0 to 13, Second starts at 14, and Wlan ends
    // at 63. A box moved to another page's block shows up at its own position.
    int at = 0;
    for (const auto& [page, count] : perPage) {
        for (int k = 0; k < count; ++k, ++at)
            EXPECT_EQ(kRwFlags[std::size_t(at)].page, page) << kRwFlags[std::size_t(at)].name;
    }
    EXPECT_EQ(at, kRwFlagCount);
}

// A name has to match in full and in case; everything else gives -1, which callers must check
// before using the result as an index.
TEST(RwFlags, NamesOutsideTheListHaveNoPosition)
{
    EXPECT_EQ(RwFlagIndex(QStringLiteral("CheckBox6")), -1); // written under chkRiband
    EXPECT_EQ(RwFlagIndex(QStringLiteral("chkrwflag_ribbon")), -1);
    EXPECT_EQ(RwFlagIndex(QString()), -1);
    // A listed name with one non-ASCII character added: matching only the beginning would wrongly
    // find position 0.
    EXPECT_EQ(RwFlagIndex(QStringLiteral("chkRwFlag_Ribbon\u00e9")), -1);
    EXPECT_EQ(RwFlagIndex(QStringLiteral("CodePageRowWrite")), -1);
    // Evaluated by the compiler, so the lookup must remain usable in constant expressions. 63 is
    // the last of the 64 positions.
    static_assert(RwFlagIndex("chkRwFlag_WifiSwitch") == 63);
}

TEST(RwFlags, RegisteringFindsEveryBoxInListOrderAndReportsMissingOnes)
{
    // The two boxes are added against list order, position 13 before position 0, so the log at the
    // end shows that the walk follows the list and not the order of creation.
    FakeWindow w(false);
    w.add("chkRwFlag_HeatAdj");
    w.add("chkRwFlag_Ribbon");
    TRwFlagListOf<FakeBox> list;
    std::vector<std::string> asked;
    const QStringList missing = list.RegisterRwFlags([&](const QString& n) {
        // Noted before the lookup, so names without a box are counted too.
        asked.push_back(n.toStdString());
        return w.find(n);
    });
    ASSERT_EQ(asked.size(), std::size_t(kRwFlagCount));
    for (int i = 0; i < kRwFlagCount; ++i)
        EXPECT_EQ(asked[std::size_t(i)], kExpectedOrder[i]);
    // A missing box still takes up its place: the size stays 64 although 62 names are reported
    // missing. Later boxes therefore keep their positions.
    EXPECT_EQ(list.size(), kRwFlagCount);
    EXPECT_EQ(missing.size(), kRwFlagCount - 2);
    EXPECT_FALSE(missing.contains(QStringLiteral("chkRwFlag_Ribbon")));
    EXPECT_EQ(list.BoxOf(QStringLiteral("chkRwFlag_HeatAdj")), &w.box("chkRwFlag_HeatAdj"));
    EXPECT_EQ(list.BoxOf(QStringLiteral("chkRwFlag_Density")), nullptr);

    // The walks pass over the missing boxes.
    list.CheckRwFlags();
    EXPECT_EQ(w.log, (std::vector<std::string>{"tick chkRwFlag_Ribbon", "tick chkRwFlag_HeatAdj"}));
}

TEST(RwFlags, WalksGoFromFirstToLast)
{
    FakeWindow w;
    TRwFlagListOf<FakeBox> list;
    list.RegisterRwFlags([&](const QString& n) { return w.find(n); });

    using Walk = void (TRwFlagListOf<FakeBox>::*)();
    // Pointers to the member functions let one loop hold all four walks to the same order.
    const std::pair<Walk, const char*> walks[] = {
        {&TRwFlagListOf<FakeBox>::ShowRwFlags, "show "},
        {&TRwFlagListOf<FakeBox>::HideRwFlags, "hide "},
        {&TRwFlagListOf<FakeBox>::CheckRwFlags, "tick "},
        {&TRwFlagListOf<FakeBox>::UncheckRwFlags, "untick "},
    };
    for (const auto& [walk, verb] : walks) {
        // The window is shared by the four walks; without this the second would find 128 entries
        // instead of 64.
        w.log.clear();
        (list.*walk)();
        // Stops the test before the loop below reads entries that a shorter log does not have.
        ASSERT_EQ(w.log.size(), std::size_t(kRwFlagCount)) << verb;
        for (int i = 0; i < kRwFlagCount; ++i)
            EXPECT_EQ(w.log[std::size_t(i)], std::string(verb) + kExpectedOrder[i]);
    }
}

TEST(RwFlags, ClearingEmptiesTheListButLeavesTheBoxes)
{
    FakeWindow w;
    TRwFlagListOf<FakeBox> list;
    list.RegisterRwFlags([&](const QString& n) { return w.find(n); });
    list.CheckRwFlags();
    // Drops the ticks just logged, so that an entry found afterwards can only come from clearing
    // the list or from the walk over the empty one.
    w.log.clear();
    list.ClearRwFlags();
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(w.log.empty());
    EXPECT_TRUE(w.box("chkRwFlag_WifiSwitch").checked);
    list.UncheckRwFlags(); // nothing left to walk
    EXPECT_TRUE(w.log.empty());
    // An emptied list still answers with a full set of bits, all of them off, although the last
    // box checked above is still ticked.
    EXPECT_TRUE(list.Ticks().none());
}

// Debug shows every box, while factory alone shows only the Ethernet MAC box. The ticks do not
// depend on either switch: all are set but that one, 63 of 64.
TEST(RwFlags, StartStateHidesAndTicksAllButTheEthernetMacRow)
{
    struct Case {
        bool factory;
        bool debug;
        bool othersVisible;
        bool macVisible;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {false, true, true, true},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("factory ") + (c.factory ? "on" : "off") + ", debug " + (c.debug ? "on" : "off"));
        // A fresh window for each case, so no visibility or tick is carried over from the one
        // before.
        FakeWindow w;
        TRwFlagListOf<FakeBox> list;
        list.RegisterRwFlags([&](const QString& n) { return w.find(n); });
        list.ApplyInitialState(c.factory, c.debug);
        for (const char* n : kExpectedOrder) {
            const FakeBox& b = w.box(n);
            const bool mac = std::string(n) == kRwFlagEthMacAddr;
            EXPECT_EQ(b.visible, mac ? c.macVisible : c.othersVisible) << n;
            EXPECT_EQ(b.checked, !mac) << n;
        }
        const RwTicks ticks = list.Ticks();
        EXPECT_EQ(int(ticks.count()), kRwFlagCount - 1);
        EXPECT_FALSE(IsTicked(ticks, QLatin1String(kRwFlagEthMacAddr)));
        EXPECT_TRUE(IsTicked(ticks, QStringLiteral("chkRwFlag_Ribbon")));
        // This name has position -1, so it must be answered as not ticked rather than used as a
        // bit number.
        EXPECT_FALSE(IsTicked(ticks, QStringLiteral("CheckBox6")));
    }
}

TEST(RwFlags, TicksFollowTheBoxesByListPosition)
{
    FakeWindow w;
    TRwFlagListOf<FakeBox> list;
    list.RegisterRwFlags([&](const QString& n) { return w.find(n); });
    list.UncheckRwFlags();
    // Set directly, past setChecked and the list, so Ticks has to read the boxes when it is called
    // and cannot rely on what the walks did earlier. The bits expected are 53 and 11.
    w.box("CheckBox9").checked = true;
    w.box("chkRwFlag_Density").checked = true;
    const RwTicks ticks = list.Ticks();
    EXPECT_EQ(ticks.count(), 2u);
    EXPECT_TRUE(ticks.test(std::size_t(RwFlagIndex("CheckBox9"))));
    EXPECT_TRUE(ticks.test(std::size_t(RwFlagIndex("chkRwFlag_Density"))));
}

// Repeats the start state with real QCheckBox objects, found by object name. The page is their
// parent and owns them; the list only refers to them.
TEST(RwFlags, TheWindowsCheckBoxesWorkWithTheSameList)
{
    QWidget page;
    std::vector<QCheckBox*> boxes;
    for (const char* n : kExpectedOrder) {
        auto* box = new QCheckBox(&page);
        box->setObjectName(QLatin1String(n));
        boxes.push_back(box);
    }
    TRwFlagList list;
    const QStringList missing =
        list.RegisterRwFlags([&](const QString& n) { return page.findChild<QCheckBox*>(n); });
    EXPECT_TRUE(missing.isEmpty());
    list.ApplyInitialState(false, false);
    for (QCheckBox* box : boxes) {
        // With factory and debug both off, the Ethernet MAC box is hidden as well, so no exception
        // is needed here as there is for the tick.
        EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
        EXPECT_EQ(box->isChecked(), box->objectName() != QLatin1String(kRwFlagEthMacAddr));
    }
    list.ClearRwFlags();
    // Counted on the page after clearing: all 64 boxes are still its children.
    EXPECT_EQ(page.findChildren<QCheckBox*>().size(), kRwFlagCount);
}

// The list may outlive a box, so it has to notice the deletion; a plain pointer would dangle and
// the walks below would use freed memory.
TEST(RwFlags, ABoxDeletedWithItsPageIsSkippedByTheWindowsList)
{
    QWidget page;
    auto* ribbon = new QCheckBox(&page);
    ribbon->setObjectName(QStringLiteral("chkRwFlag_Ribbon"));
    auto* density = new QCheckBox(&page);
    density->setObjectName(QStringLiteral("chkRwFlag_Density"));
    TRwFlagList list;
    list.RegisterRwFlags([&](const QString& n) { return page.findChild<QCheckBox*>(n); });
    // Deleting a child also takes it off its parent, so the page does not delete it a second time.
    delete ribbon;
    EXPECT_EQ(list.BoxOf(QStringLiteral("chkRwFlag_Ribbon")), nullptr);
    list.CheckRwFlags();
    list.HideRwFlags();
    EXPECT_TRUE(density->isChecked());
    EXPECT_TRUE(density->isHidden());
    const RwTicks ticks = list.Ticks();
    // Only one bit can be set: 62 names were not found at registration and one box has gone since.
    EXPECT_EQ(ticks.count(), 1u);
    EXPECT_TRUE(IsTicked(ticks, QStringLiteral("chkRwFlag_Density")));
}

// Read/write check boxes of the settings rows: their fixed list and the walks that show, hide, tick and untick them.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <string_view>
#include <vector>

class QCheckBox;

// Settings page a check box belongs to.
enum class RwFlagPage {
    Basic,
    Second,
    Zpl,
    Dpl,
    Rs232,
    Bluetooth,
    Ethernet,
    Ipv6,
    Wlan,
};

struct RwFlagName {
    const char* name; // the check box's object name
    RwFlagPage page;
};

inline constexpr int kRwFlagCount = 64;

// The check boxes in their fixed list order: page by page (basic, second, ZPL, DPL, RS-232, Bluetooth,
// Ethernet, IPv6, WLAN), and within a page in the order the window has always listed them (not the order
// of the rows on screen). Every walk over the list and every bit of RwTicks follows this order.
// CheckBox6 of the second page is not a list member: its row is written under chkRiband.
inline constexpr std::array<RwFlagName, kRwFlagCount> kRwFlags = {{
    {.name = "chkRwFlag_Ribbon", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_ZPrintMode", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_ZMediaPowerUp", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_ZHeadClose", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_Protocol", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_PaperSensor", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_SensorSelect", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_BuzzerVolume", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_MaxiMumLen", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_TearOff", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_Speed", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_Density", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_ReprintAfterError", .page = RwFlagPage::Basic},
    {.name = "chkRwFlag_HeatAdj", .page = RwFlagPage::Basic},

    {.name = "chkPrintMode", .page = RwFlagPage::Second},
    {.name = "chkRiband", .page = RwFlagPage::Second},
    {.name = "CheckBox1", .page = RwFlagPage::Second},
    {.name = "CheckBox2", .page = RwFlagPage::Second},
    {.name = "CheckBox3", .page = RwFlagPage::Second},
    {.name = "CheckBox4", .page = RwFlagPage::Second},
    {.name = "CheckBox5", .page = RwFlagPage::Second},
    {.name = "CheckBox10", .page = RwFlagPage::Second},
    {.name = "CheckBox11", .page = RwFlagPage::Second},
    {.name = "CheckBox12", .page = RwFlagPage::Second},
    {.name = "CheckBox13", .page = RwFlagPage::Second},

    {.name = "chkRwFlag_ZplZPrintWidth", .page = RwFlagPage::Zpl},
    {.name = "chkRwFlag_ZplZControlPrefix", .page = RwFlagPage::Zpl},
    {.name = "chkRwFlag_ZplZFormatPrefix", .page = RwFlagPage::Zpl},
    {.name = "chkRwFlag_ZplZDelimiterChar", .page = RwFlagPage::Zpl},
    {.name = "chkRwFlag_ZplZLabelTop", .page = RwFlagPage::Zpl},
    {.name = "chkRwFlag_ZplZLeftPosition", .page = RwFlagPage::Zpl},

    {.name = "chkRwFlag_DplDControlCodes", .page = RwFlagPage::Dpl},
    {.name = "chkRwFlag_DplDLabelWidth", .page = RwFlagPage::Dpl},
    {.name = "chkRwFlag_DplDColumnOffset", .page = RwFlagPage::Dpl},
    {.name = "chkRwFlag_DplDRowOffset", .page = RwFlagPage::Dpl},

    {.name = "chkRwFlag_CommBaudRate", .page = RwFlagPage::Rs232},
    {.name = "chkRwFlag_CommDataBits", .page = RwFlagPage::Rs232},
    {.name = "chkRwFlag_CommParity", .page = RwFlagPage::Rs232},
    {.name = "chkRwFlag_CommFlowControl", .page = RwFlagPage::Rs232},
    {.name = "chkRwFlag_CommStopBits", .page = RwFlagPage::Rs232},

    {.name = "chkRwFlag_BtName", .page = RwFlagPage::Bluetooth},
    {.name = "chkRwFlag_BtPwd", .page = RwFlagPage::Bluetooth},
    {.name = "chkRwFlag_BtMacAddr", .page = RwFlagPage::Bluetooth},
    {.name = "chkRwFlag_BtSwitch", .page = RwFlagPage::Bluetooth},
    {.name = "chkRwFlag_BtSimplePairing", .page = RwFlagPage::Bluetooth},

    {.name = "chkRwFlag_EthDhcp", .page = RwFlagPage::Ethernet},
    {.name = "chkRwFlag_EthIp", .page = RwFlagPage::Ethernet},
    {.name = "chkRwFlag_EthSubNetmask", .page = RwFlagPage::Ethernet},
    {.name = "chkRwFlag_EthGateway", .page = RwFlagPage::Ethernet},
    {.name = "chkRwFlag_EthMacAddr", .page = RwFlagPage::Ethernet},
    {.name = "chkRwFlag_EthSwitch", .page = RwFlagPage::Ethernet},

    {.name = "CheckBox7", .page = RwFlagPage::Ipv6},
    {.name = "CheckBox8", .page = RwFlagPage::Ipv6},
    {.name = "CheckBox9", .page = RwFlagPage::Ipv6},

    {.name = "chkRwFlag_WifiName", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiPwd", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiMode", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiDhcp", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiIp", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiSubNetmask", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiGateway", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiMacAddr", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiPwdNeeded", .page = RwFlagPage::Wlan},
    {.name = "chkRwFlag_WifiSwitch", .page = RwFlagPage::Wlan},
}};

// The Ethernet MAC row: its box is shown only in factory mode and starts unticked.
inline constexpr char kRwFlagEthMacAddr[] = "chkRwFlag_EthMacAddr";

// Position of a check box in kRwFlags; -1 for a name that is not a list member (case counts).
constexpr int RwFlagIndex(std::string_view name)
{
    for (int i = 0; i < kRwFlagCount; ++i) {
        if (std::string_view(kRwFlags[std::size_t(i)].name) == name)
            return i;
    }
    return -1;
}
constexpr int RwFlagIndex(const char* name)
{
    return RwFlagIndex(std::string_view(name));
}
int RwFlagIndex(const QString& name);

// Which rows are ticked, one bit per kRwFlags position.
using RwTicks = std::bitset<kRwFlagCount>;
bool IsTicked(const RwTicks& ticks, const QString& name); // false for a name outside the list

// ---- The window's list of boxes ----
//
// TTyp_RwFlag holds a check box the window owns; the list owns only its entries. The walks are written
// once for any box type with setVisible(bool), setChecked(bool) and isChecked(): QCheckBox in the window,
// a plain record in tests. Null boxes are kept in the list but skipped by every walk. `Ptr` is how an
// entry holds its box: the window's list holds guarded pointers, so a box deleted with its page is
// skipped instead of being reached through a dangling pointer.

template <typename Box, typename Ptr = Box*> struct TTyp_RwFlagOf {
    Ptr CheckBox{}; // not owned
    int Index = -1; // position in kRwFlags, -1 when added outside RegisterRwFlags
};

template <typename Box, typename Ptr = Box*> class TRwFlagListOf
{
public:
    using Entry = TTyp_RwFlagOf<Box, Ptr>;

    void AddRwFlag(Box* box, int index = -1) { entries_.push_back(Entry{box, index}); }

    // Appends one entry per kRwFlags name, in list order; `find(name)` gives the window's box of that
    // name (QString), null when it has none. Returns the names that found no box.
    template <typename Find> QStringList RegisterRwFlags(Find&& find)
    {
        QStringList missing;
        for (int i = 0; i < kRwFlagCount; ++i) {
            const QString name = QLatin1String(kRwFlags[std::size_t(i)].name);
            Box* box = find(name);
            if (box == nullptr)
                missing << name;
            AddRwFlag(box, i);
        }
        return missing;
    }

    void ShowRwFlags() { walk([](Box& b) { b.setVisible(true); }); }
    void HideRwFlags() { walk([](Box& b) { b.setVisible(false); }); }
    void CheckRwFlags() { walk([](Box& b) { b.setChecked(true); }); }
    void UncheckRwFlags() { walk([](Box& b) { b.setChecked(false); }); }

    // Frees the entries from last to first and empties the list; the boxes stay.
    void ClearRwFlags()
    {
        while (!entries_.empty())
            entries_.pop_back();
    }

    // The box registered under a kRwFlags name, or null.
    Box* BoxOf(const QString& name) const
    {
        const int index = RwFlagIndex(name);
        for (const Entry& e : entries_) {
            if (index >= 0 && e.Index == index)
                return static_cast<Box*>(e.CheckBox);
        }
        return nullptr;
    }

    // The state at window construction: hide all; the Ethernet MAC box visible only in factory mode;
    // in debug mode show all; tick all; untick the Ethernet MAC box. Outside debug mode the boxes thus
    // stay hidden and ticked, so every row but the Ethernet MAC address is written.
    void ApplyInitialState(bool factoryMode, bool debugMode)
    {
        Box* mac = BoxOf(QLatin1String(kRwFlagEthMacAddr));
        HideRwFlags();
        if (mac != nullptr)
            mac->setVisible(factoryMode);
        if (debugMode)
            ShowRwFlags();
        CheckRwFlags();
        if (mac != nullptr)
            mac->setChecked(false);
    }

    // Ticked rows, by kRwFlags position.
    RwTicks Ticks() const
    {
        RwTicks ticks;
        for (const Entry& e : entries_) {
            const Box* box = static_cast<Box*>(e.CheckBox);
            if (box != nullptr && e.Index >= 0)
                ticks.set(std::size_t(e.Index), box->isChecked());
        }
        return ticks;
    }

    int size() const { return int(entries_.size()); }
    const Entry& at(int i) const { return entries_.at(std::size_t(i)); }

private:
    template <typename F> void walk(F&& f)
    {
        for (Entry& e : entries_) {
            if (Box* box = static_cast<Box*>(e.CheckBox))
                f(*box);
        }
    }

    std::vector<Entry> entries_;
};

using TTyp_RwFlag = TTyp_RwFlagOf<QCheckBox, QPointer<QCheckBox>>;
using TRwFlagList = TRwFlagListOf<QCheckBox, QPointer<QCheckBox>>;

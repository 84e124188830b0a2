// The main window's table of sixteen values: command-set aliases, kept texts and the test-grid sizes.
#pragma once

#include <QString>

#include <array>

class TWindowValues
{
public:
    // Positions of the table.
    static constexpr int kAliasCount = 3;          // display names at 0..2, printer values at 3..5
    static constexpr int kDeleteFontFail = 6;      // texts kept for the font page and the settings rows
    static constexpr int kDownFontLib = 7;
    static constexpr int kMoreOrOther = 8;
    static constexpr int kPaperGapTransmissive = 9;
    static constexpr int kPaperBlackReflective = 10;
    static constexpr int kUnused = 11;             // always empty
    static constexpr int kTestGridColumnGap = 12;  // 17 pixels
    static constexpr int kTestGridRowGap = 13;     // 23 pixels
    static constexpr int kTestButtonHeight = 14;   // height of btnConfigPage, pixels
    static constexpr int kTestGridMargin = 15;     // 14 pixels
    static constexpr int kSize = 16;

    // The alias pairs and the fixed sizes; `testButtonHeight` is the height of btnConfigPage in pixels.
    void Setup(int testButtonHeight);
    // Positions 6..10 from the current language (language keys of the same names).
    void LoadTexts();

    // "TSC" read from the printer (any letter case) gives "TSPL", "EPL" "EPL", "ZPL" "ZPL"; any other
    // word comes back unchanged.
    QString DisplayNameOfValue(const QString& value) const;
    // The reverse: "TSPL" (any case) gives "TSC"; any other word comes back unchanged.
    QString ValueOfDisplayName(const QString& displayName) const;

    const QString& at(int i) const { return items_.at(std::size_t(i)); }
    int number(int i) const { return items_.at(std::size_t(i)).toInt(); }

private:
    std::array<QString, kSize> items_{};
};

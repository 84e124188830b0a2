// The main window's table of sixteen values: command-set aliases, kept texts and the test-grid sizes.
#include "mainwindow/window_values.h"

#include "core/text_provider.h"

// Fills and searches one array of strings that holds both the alias pairs and a small store of
// texts and sizes. Setup and LoadTexts write separate positions, so neither undoes the other and
// LoadTexts can run again after a language change. Until they have run, their positions are empty
// and number() gives 0 for them. The two lookups scan the same pairs in opposite directions.
void TWindowValues::Setup(int testButtonHeight)
{
    // Pairs by position: display name i, printer value i + 3.
    items_[0] = QStringLiteral("TSPL");
    items_[1] = QStringLiteral("EPL");
    items_[2] = QStringLiteral("ZPL");
    items_[3] = QStringLiteral("TSC");
    items_[4] = QStringLiteral("EPL");
    items_[5] = QStringLiteral("ZPL");
    items_[kUnused].clear();
    items_[kTestGridColumnGap] = QString::number(17);
    items_[kTestGridRowGap] = QString::number(23);
    items_[kTestButtonHeight] = QString::number(testButtonHeight);
    items_[kTestGridMargin] = QString::number(14);
}

void TWindowValues::LoadTexts()
{
    items_[kDeleteFontFail] = core::langText(QStringLiteral("DeleteFontFail"));
    items_[kDownFontLib] = core::langText(QStringLiteral("Lang_DownFontLib"));
    items_[kMoreOrOther] = core::langText(QStringLiteral("Lang_MoreOrOther"));
    items_[kPaperGapTransmissive] = core::langText(QStringLiteral("Lang_PaperGap_SensorSTransmissive"));
    items_[kPaperBlackReflective] =
        core::langText(QStringLiteral("Lang_PaperBlackOrContinuous_SensorSReflective"));
}

QString TWindowValues::DisplayNameOfValue(const QString& value) const
{
    // "tsc" matches position 3, so position 0, "TSPL", is returned. "TSPL" itself is not among
    // positions 3 to 5 and comes back as it is.
    for (int i = 0; i < kAliasCount; ++i) {
        if (items_[std::size_t(i + kAliasCount)].compare(value, Qt::CaseInsensitive) == 0)
            return items_[std::size_t(i)];
    }
    return value;
}

QString TWindowValues::ValueOfDisplayName(const QString& displayName) const
{
    for (int i = 0; i < kAliasCount; ++i) {
        if (items_[std::size_t(i)].compare(displayName, Qt::CaseInsensitive) == 0)
            return items_[std::size_t(i + kAliasCount)];
    }
    return displayName;
}

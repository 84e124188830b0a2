// Fixed value words and small codes shared by option lists, settings pages, callbacks and frames.
#pragma once

#include <QString>
#include <cstdint>

// Process-wide singleton of constant words and codes. Every field is set when the object is built and
// never changes; the integer codes are also usable without the singleton (TConstVar::ReadStateNone).
// Fields are in their declaration order; the words are sent to the printer exactly as spelt here.
class TConstVar {
public:
    TConstVar() = default;
    virtual ~TConstVar() = default;
    TConstVar(const TConstVar&) = delete;
    TConstVar& operator=(const TConstVar&) = delete;

    // General switch words.
    const QString SwitchOn = QStringLiteral("on");
    const QString SwitchOff = QStringLiteral("off");

    // Read state of one parameter across a full read (TDevData).
    static constexpr std::int32_t ReadStateNone = 0;
    static constexpr std::int32_t ReadStateOk = 1;
    static constexpr std::int32_t ReadStateFailed = 2;

    // Print-mode values of the text commands.
    const QString PrintModeTear = QStringLiteral("tear");
    const QString PrintModePeel = QStringLiteral("peel");
    const QString PrintModeCutter = QStringLiteral("cutter");
    const QString PrintModeRollCutter = QStringLiteral("roll_cutter");
    const QString PrintModeNone = QStringLiteral("none");
    const QString PrintModeRecycle = QStringLiteral("recycle");

    // Ethernet switch: values of its option list, and the words sent by the test menu.
    const QString EthSwitchOn = QStringLiteral("on");
    const QString EthSwitchOff = QStringLiteral("off");
    const QString EthSwitchCmdOn = QStringLiteral("on");
    const QString EthSwitchCmdOff = QStringLiteral("off");

    // WLAN switch, mode and password-required values (mode and yes/no words are upper case).
    const QString WlanSwitchOn = QStringLiteral("on");
    const QString WlanSwitchOff = QStringLiteral("off");
    const QString WlanModeSta = QStringLiteral("STA");
    const QString WlanModeAp = QStringLiteral("AP");
    const QString WlanKeyRequiredYes = QStringLiteral("YES");
    const QString WlanKeyRequiredNo = QStringLiteral("NO");

    // Bluetooth switch values.
    const QString BtSwitchOn = QStringLiteral("on");
    const QString BtSwitchOff = QStringLiteral("off");

    // Codes of the printer's display languages.
    const QString DisplayLangChinese = QStringLiteral("7");
    const QString DisplayLangEnglish = QStringLiteral("0");
    const QString DisplayLangFrench = QStringLiteral("3");

    // Match mode of the option-list lookup by name: upper-cased or exact comparison.
    static constexpr std::int32_t MatchIgnoreCase = 1;
    static constexpr std::int32_t MatchExact = 0;

    // Values of the user options CheckPrtFwVerWhenRun and CheckPrtFwVerWhenSelPrt ("0" is the default).
    const QString FwVerCheckOnRunOn = QStringLiteral("1");
    const QString FwVerCheckOnRunOff = QStringLiteral("0");
    const QString FwVerCheckOnSelectOn = QStringLiteral("1");
    const QString FwVerCheckOnSelectOff = QStringLiteral("0");

    // Modes of the firmware frame; only compared with each other.
    static constexpr std::int32_t FwFrameModeIdle = 0;
    static constexpr std::int32_t FwFrameModeUpgrade = 1;
    static constexpr std::int32_t FwFrameModeDownload = 2;

    // Status of the command library's open call: preset, and the three answers of its callback.
    static constexpr std::int32_t OpenResultNone = 0;
    static constexpr std::int32_t OpenResultOpened = 1;
    static constexpr std::int32_t OpenResultFailed = 2;
    static constexpr std::int32_t OpenResultAlreadyOpen = 3;
    // Status of the command library's close call: preset, and the three answers of its callback.
    static constexpr std::int32_t CloseResultNone = 0;
    static constexpr std::int32_t CloseResultClosed = 1;
    static constexpr std::int32_t CloseResultFailed = 2;
    static constexpr std::int32_t CloseResultNotOpen = 3;

    // The Ethernet switch word to send for an option-list value: EthSwitchOn -> EthSwitchCmdOn,
    // EthSwitchOff -> EthSwitchCmdOff (exact, case-sensitive comparison); any other text unchanged.
    QString MapOnOff(const QString& text) const;
};

// The singleton, empty before CreateConstVar and after FreeConstVar.
extern TConstVar* ConstVar;
// Creates the singleton unless it exists (start-up, right after the helper object).
void CreateConstVar();
// Empties the global, then frees the object; nothing when it is empty (shutdown).
void FreeConstVar();

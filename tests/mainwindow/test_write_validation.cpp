// Tests of the checks before writing all settings.
#include "mainwindow/write_validation.h"

#include "platform/ini_file.h"

#include <QSet>

#include <gtest/gtest.h>

namespace
{

// The path is joined from string literals at compile time, so the macro must expand to a literal.
// The tests read the program's own language file, so rewording an English text there also breaks
// the message test below.
const QString kEnglishFile = QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_1033.ini");

// Looks a key up in section 1033 and reopens the file on each call. The signature fits the lookup
// parameter of ValidationMessage and CheckWlanApPwdNeeded, so the tests pass the function itself.
QString english(const QString& key)
{
    return platform::IniFile(kEnglishFile).readString(QStringLiteral("1033"), key);
}

// Builds a feature check that answers true just for the listed ids; an empty list turns every
// feature off.
FeatureCheck features(std::initializer_list<const char*> ids)
{
    QSet<QString> set;
    for (const char* id : ids)
        set.insert(QLatin1String(id));
    // The set is captured by value because the returned function outlives this call. A capture by
    // reference would dangle.
    return [set](const QString& id) { return set.contains(id); };
}

// With auto and braces this becomes a std::initializer_list<const char*>, which features() takes
// directly. An entry of another type would break the deduction. These ids switch on the checks
// that depend on a feature, so a case in the table can reach the check it aims at.
const auto kAllCheckFeatures = {"FTNNo_ZdzccdfwType1", "FTNNo_PaperSensor_Check1", "FTNNo_Bluetooth_0_Pwd",
                                "FTNNo_NetOrWifiSwitchOn__Type1", "FTNNo_wlan_key_require_1"};

// Inputs on which every check runs and passes.
ValidationInputs passing()
{
    // A case changes as little as possible from this baseline, so a refusal can be traced to that
    // change. Any new input field must get a passing value here, or unrelated cases start to fail.
    ValidationInputs in;
    in.model = QStringLiteral("qM5C");
    in.feature = features(kAllCheckFeatures);
    in.maxLenText = QStringLiteral("100");
    in.densityText = QStringLiteral("10");
    // The limits are inputs rather than constants of the check: the table lowers the maximum to 15
    // and expects the message arguments to follow.
    in.densityMin = 0;
    in.densityMax = 30;
    // These three are positions within the combo lists, and -1 stands for a list that lacks the
    // entry. The two selections further down are compared with them, so paper 0 with sensor 0 is a
    // matching pair.
    in.paperSensorGapIndex = 0;
    in.sensorSelectTransmissiveIndex = 0;
    in.sensorSelectReflectiveIndex = 1;
    in.paperSensorIndex = 0;  // gap paper
    in.sensorSelectIndex = 0; // transmissive
    in.btPinText = QStringLiteral("1234");
    // The switch check needs both switches visible and both texts equal to their "On" caption.
    // Here one is on and the other off, so it runs and passes; setting the WLAN text to "On" is
    // enough to make it fail.
    in.netSwitchVisible = in.wlanSwitchVisible = true;
    in.netSwitchOnCaption = in.wlanSwitchOnCaption = QStringLiteral("On");
    in.netSwitchText = QStringLiteral("On");
    in.wlanSwitchText = QStringLiteral("Off");
    in.wifiPwdText = QStringLiteral("12345678");
    // The mode counts as access point when its text equals this caption. With the two equal, a
    // password choice is required, and index 1 below supplies one.
    in.wlanModeApCaption = QStringLiteral("AP mode");
    in.wifiModeText = QStringLiteral("AP mode");
    in.wifiApPwdNeededIndex = 1;
    return in;
}

} // namespace

// Guards the baseline that the other tests build on. It also shows that the trimmed texts are
// reported on success, not just on failure.
TEST(WriteValidation, PassingInputsPassEveryCheck)
{
    const ValidationResult r = ValidateSettings(passing());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.btPinTrimmed, QStringLiteral("1234"));
    EXPECT_EQ(r.wifiPwdTrimmed, QStringLiteral("12345678"));
}

TEST(WriteValidation, EachCheckRefusesWithItsMessageAndArguments)
{
    // One row of the table: a change to the passing inputs and the refusal it must cause. When
    // check is None, the field, key and args columns are not looked at.
    struct Case {
        const char* what;
        std::function<void(ValidationInputs&)> change;
        ValidationCheck check; // None: passes
        const char* field;
        const char* key;
        QStringList args;
    };
    const Case cases[] = {
        {"maximum length not a number", [](ValidationInputs& in) { in.maxLenText = QStringLiteral("12a"); },
         ValidationCheck::MaxLengthNumber, "txtMaxiMumLen", "Lang_MaxiMumLen_IsNotNum", {}},
        {"maximum length empty", [](ValidationInputs& in) { in.maxLenText = QStringLiteral("  "); },
         ValidationCheck::MaxLengthNumber, "txtMaxiMumLen", "Lang_MaxiMumLen_IsNotNum", {}},
        {"maximum length not checked without its feature",
         [](ValidationInputs& in) {
             // The same text is refused in the first case, so the pass here comes from the missing
             // feature alone.
             in.maxLenText = QStringLiteral("12a");
             in.feature = features({});
         },
         ValidationCheck::None, "", "", {}},
        {"density 31 of 0..30", [](ValidationInputs& in) { in.densityText = QStringLiteral("31"); },
         ValidationCheck::DensityRange, "txtDensity", "Lang_Density_Range", {"0", "30"}},
        {"density 20 of 0..15 (TSPL)",
         [](ValidationInputs& in) {
             // 20 would pass under the baseline range of 0 to 30; the lowered maximum is what
             // refuses it.
             in.densityText = QStringLiteral("20");
             in.densityMax = 15;
         },
         ValidationCheck::DensityRange, "txtDensity", "Lang_Density_Range", {"0", "15"}},
        {"density -1", [](ValidationInputs& in) { in.densityText = QStringLiteral("-1"); },
         ValidationCheck::DensityRange, "txtDensity", "Lang_Density_Range", {"0", "30"}},
        {"density not a number", [](ValidationInputs& in) { in.densityText = QStringLiteral("ab"); },
         ValidationCheck::DensityRange, "txtDensity", "Lang_Density_Range", {"0", "30"}},
        {"density 30 and blanks", [](ValidationInputs& in) { in.densityText = QStringLiteral(" 30 "); },
         ValidationCheck::None, "", "", {}},
        // A row whose read failed is shown empty and not written: its check does not apply.
        {"density not read is not checked",
         [](ValidationInputs& in) {
             // Clearing the text is not enough to pass: an empty density that was read is refused
             // in a later case. The control's name in notRead makes the difference.
             in.densityText.clear();
             in.notRead.insert(QStringLiteral("txtDensity"));
         },
         ValidationCheck::None, "", "", {}},
        {"maximum length not read is not checked",
         [](ValidationInputs& in) {
             in.maxLenText.clear();
             in.notRead.insert(QStringLiteral("txtMaxiMumLen"));
         },
         ValidationCheck::None, "", "", {}},
        {"sensor selection not read is not matched to the paper",
         [](ValidationInputs& in) {
             in.sensorSelectIndex = -1;
             in.notRead.insert(QStringLiteral("cmbSensorSelect"));
         },
         ValidationCheck::None, "", "", {}},
        {"password-needed choice not read is not asked for",
         [](ValidationInputs& in) {
             // Index -1 alone is refused by the access point case near the end of the table, so
             // this case passes because of the notRead entry.
             in.wifiApPwdNeededIndex = -1;
             in.notRead.insert(QStringLiteral("cmbWifiAP_PwdNeeded"));
         },
         ValidationCheck::None, "", "", {}},
        {"an empty density that was read is still refused", [](ValidationInputs& in) { in.densityText.clear(); },
         ValidationCheck::DensityRange, "txtDensity", "Lang_Density_Range", {"0", "30"}},
        {"density not checked for DYY-11VK",
         [](ValidationInputs& in) {
             // The text "ab" is refused for the baseline model, which shows that the model name
             // turns the density check off.
             in.model = QStringLiteral("DYY-11VK");
             in.densityText = QStringLiteral("ab");
         },
         ValidationCheck::None, "", "", {}},
        {"density not checked for DYY-11VKC",
         [](ValidationInputs& in) {
             in.model = QStringLiteral("DYY-11VKC");
             in.densityText = QString();
         },
         ValidationCheck::None, "", "", {}},
        {"gap paper with the reflective sensor", [](ValidationInputs& in) { in.sensorSelectIndex = 1; },
         ValidationCheck::PaperSensorMatch, "cmbSensorSelect", "Lang_PaperGap_SensorSTransmissive", {}},
        {"gap paper, no transmissive entry",
         [](ValidationInputs& in) {
             // Sensor 1 with gap paper is refused in the case before. Without a transmissive entry
             // in the list the user could not choose a matching sensor, so the rule does not
             // apply.
             in.sensorSelectIndex = 1;
             in.sensorSelectTransmissiveIndex = -1;
         },
         ValidationCheck::None, "", "", {}},
        {"black-mark paper with the transmissive sensor", [](ValidationInputs& in) { in.paperSensorIndex = 1; },
         ValidationCheck::PaperSensorMatch, "cmbSensorSelect", "Lang_PaperBlackOrContinuous_SensorSReflective", {}},
        {"no paper selected counts as other paper", [](ValidationInputs& in) { in.paperSensorIndex = -1; },
         ValidationCheck::PaperSensorMatch, "cmbSensorSelect", "Lang_PaperBlackOrContinuous_SensorSReflective", {}},
        {"list without a gap entry: every paper needs the reflective sensor",
         [](ValidationInputs& in) { in.paperSensorGapIndex = -1; },
         ValidationCheck::PaperSensorMatch, "cmbSensorSelect", "Lang_PaperBlackOrContinuous_SensorSReflective", {}},
        {"black-mark paper, no reflective entry",
         [](ValidationInputs& in) {
             // The mirror of the gap case: paper 1 with the transmissive sensor, still at index 0,
             // is refused unless the list has no reflective entry.
             in.paperSensorIndex = 1;
             in.sensorSelectReflectiveIndex = -1;
         },
         ValidationCheck::None, "", "", {}},
        {"sensor mismatch without the feature",
         [](ValidationInputs& in) {
             in.sensorSelectIndex = 1;
             in.feature = features({});
         },
         ValidationCheck::None, "", "", {}},
        {"Bluetooth PIN of three digits between blanks", [](ValidationInputs& in) { in.btPinText = QStringLiteral(" 123 "); },
         ValidationCheck::BtPinLength, "txtBTPWD", "Lang_Word_BtPwd_IsNotValid", {"4"}},
        {"Bluetooth PIN of five", [](ValidationInputs& in) { in.btPinText = QStringLiteral("12345"); },
         ValidationCheck::BtPinLength, "txtBTPWD", "Lang_Word_BtPwd_IsNotValid", {"4"}},
        {"empty Bluetooth PIN", [](ValidationInputs& in) { in.btPinText = QStringLiteral("   "); },
         ValidationCheck::None, "", "", {}},
        {"both network switches on", [](ValidationInputs& in) { in.wlanSwitchText = QStringLiteral("On"); },
         ValidationCheck::NetOrWlanSwitch, "cmbNetSwitch", "Lang_Word_NetOrWifiSwitchOn", {}},
        {"both on but the WLAN switch hidden",
         [](ValidationInputs& in) {
             // Both texts say "On" as in the case before, so visibility alone decides: a hidden
             // switch does not count as on.
             in.wlanSwitchText = QStringLiteral("On");
             in.wlanSwitchVisible = false;
         },
         ValidationCheck::None, "", "", {}},
        {"Wi-Fi password of 7", [](ValidationInputs& in) { in.wifiPwdText = QStringLiteral("1234567"); },
         ValidationCheck::WifiPwdLength, "txtWPWD", "Lang_Word_WifiPwdLenMin", {"8"}},
        {"Wi-Fi password of 8 between blanks", [](ValidationInputs& in) { in.wifiPwdText = QStringLiteral(" 12345678 "); },
         ValidationCheck::None, "", "", {}},
        {"Wi-Fi password of 20", [](ValidationInputs& in) { in.wifiPwdText = QString(20, u'x'); },
         ValidationCheck::None, "", "", {}},
        {"Wi-Fi password of 21", [](ValidationInputs& in) { in.wifiPwdText = QString(21, u'x'); },
         ValidationCheck::WifiPwdLength, "txtWPWD", "Lang_Word_WifiPwdLenMax", {"20"}},
        {"Wi-Fi password of 7 without any feature",
         [](ValidationInputs& in) {
             // Unlike the maximum length and sensor checks, the password length check does not
             // depend on a feature, so 7 characters are refused even with every feature off.
             in.wifiPwdText = QStringLiteral("1234567");
             in.feature = features({});
         },
         ValidationCheck::WifiPwdLength, "txtWPWD", "Lang_Word_WifiPwdLenMin", {"8"}},
        {"access point without the password choice", [](ValidationInputs& in) { in.wifiApPwdNeededIndex = -1; },
         ValidationCheck::WlanApPwdNeeded, "cmbWifiAP_PwdNeeded", "Lang_All_00010014_11", {"Lang_All_00210128_15"}},
        {"station without the password choice",
         [](ValidationInputs& in) {
             // The mode text no longer equals the access point caption, so a missing choice is
             // accepted.
             in.wifiApPwdNeededIndex = -1;
             in.wifiModeText = QStringLiteral("Station");
         },
         ValidationCheck::None, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own copy of the passing inputs, so changes do not carry over and the
        // cases can be reordered.
        ValidationInputs in = passing();
        c.change(in);
        const ValidationResult r = ValidateSettings(in);
        // A passing case has no failure to compare, so it must leave the loop body before the
        // lines that dereference it. If it does fail, the message key is printed to show which
        // check refused.
        if (c.check == ValidationCheck::None) {
            EXPECT_TRUE(r.ok()) << (r.failure ? r.failure->messageKey.toStdString() : std::string());
            continue;
        }
        // ASSERT is needed because the next lines dereference the optional. It ends the whole test
        // function, so the cases after a missing failure do not run.
        ASSERT_TRUE(r.failure.has_value());
        EXPECT_EQ(r.failure->check, c.check);
        EXPECT_EQ(r.failure->field, QLatin1String(c.field));
        EXPECT_EQ(r.failure->messageKey, QLatin1String(c.key));
        EXPECT_EQ(r.failure->args, c.args);
    }
}

// Starts with four faults at once and mends them one by one in check order. At each stage the
// reported failure and the trimmed texts show how far the checks got.
TEST(WriteValidation, TheFirstFailingCheckStopsTheOthers)
{
    ValidationInputs in = passing();
    in.densityText = QStringLiteral("99");     // check 2
    in.btPinText = QStringLiteral(" 12 ");     // check 4
    in.wifiPwdText = QStringLiteral(" 1 ");    // check 6
    in.wifiApPwdNeededIndex = -1;              // check 7
    ValidationResult r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->check, ValidationCheck::DensityRange);
    EXPECT_FALSE(r.btPinTrimmed) << "check 4 did not run, so txtBTPWD stays as typed";
    EXPECT_FALSE(r.wifiPwdTrimmed);

    // 5 lies within 0 to 30, so the run now reaches the PIN, which is trimmed from " 12 " to two
    // characters and refused for not having four.
    in.densityText = QStringLiteral("5");
    r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->check, ValidationCheck::BtPinLength);
    EXPECT_EQ(r.btPinTrimmed, QStringLiteral("12")); // trimmed in the edit although it failed
    EXPECT_FALSE(r.wifiPwdTrimmed);

    // An empty PIN is accepted, which lets the run reach the Wi-Fi password. The trimmed "1" is
    // reported although it is too short.
    in.btPinText = QString();
    r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->check, ValidationCheck::WifiPwdLength);
    EXPECT_EQ(r.wifiPwdTrimmed, QStringLiteral("1"));

    // An empty password passes the length check too, leaving the missing access point choice as
    // the last fault.
    in.wifiPwdText = QString();
    r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->check, ValidationCheck::WlanApPwdNeeded);
}

// Joins the checks to the real language file: the failure's key selects the text and its args
// replace the numbered placeholders.
TEST(WriteValidation, MessagesAreTheLanguageTextsWithTheirArgumentsFilledIn)
{
    ValidationInputs in = passing();
    in.densityText = QStringLiteral("31");
    ValidationResult r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(ValidationMessage(*r.failure, english), QStringLiteral("The density must be a whole number from 0 to 30."));

    in = passing();
    // Five characters, below the minimum of 8 that the message must name.
    in.wifiPwdText = QStringLiteral("short");
    r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(ValidationMessage(*r.failure, english),
              QStringLiteral("The Wi-Fi password must have at least 8 characters."));

    // Check 7 fills only the first "{0}" with the text of the second key.
    in = passing();
    in.wifiApPwdNeededIndex = -1;
    r = ValidateSettings(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(ValidationMessage(*r.failure, english), QStringLiteral("Please select whether a password is required."));
    // A made-up lookup whose text holds the placeholder twice, which the English text cannot show.
    // The first "{0}" becomes "X" and the second must remain, giving "X / {0}".
    const LangLookup twice = [](const QString& key) {
        return key == QLatin1String("Lang_All_00010014_11") ? QStringLiteral("{0} / {0}") : QStringLiteral("X");
    };
    EXPECT_EQ(ValidationMessage(*r.failure, twice), QStringLiteral("X / {0}"));

    // The same string serves both calls on purpose: it holds the refusal text after the first, so
    // finding it empty after the second proves that a passing check clears it.
    QString message;
    EXPECT_FALSE(CheckWlanApPwdNeeded(in, message, english));
    EXPECT_EQ(message, QStringLiteral("Please select whether a password is required."));
    in.wifiApPwdNeededIndex = 0;
    EXPECT_TRUE(CheckWlanApPwdNeeded(in, message, english));
    EXPECT_TRUE(message.isEmpty());
}


// Option lists of the settings controls (command value and caption per item), their fill rules, lookups,
// and the small combo and layout routines of the printer-state object.
#pragma once

#include "printer/mdlConstVar.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QComboBox;
class QWidget;

// ---- Option lists ----

// One item of an option list: what the printer takes and what the user sees.
struct OptionItem {
    QString value;   // command value: a word ("gap") or a number ("2"); may be empty
    QString caption; // text shown in the combo, in the user's language
    bool operator==(const OptionItem&) const = default;
};

// An option list in display order. Written out as lines it is "value=caption" per item, the form the
// settings files and the debug log use.
class OptionList
{
public:
    OptionList() = default;
    OptionList(std::initializer_list<OptionItem> items);

    void add(const QString& value, const QString& caption);
    void clear();
    int size() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    const OptionItem& at(int index) const { return items_.at(std::size_t(index)); }
    const std::vector<OptionItem>& items() const { return items_; }
    std::vector<OptionItem>::const_iterator begin() const { return items_.begin(); }
    std::vector<OptionItem>::const_iterator end() const { return items_.end(); }

    QStringList lines() const;    // "value=caption" per item, in order
    QStringList captions() const; // the combo items, in order
    QStringList values() const;
    // Position of the first item whose caption (value) equals the text exactly; -1 when none does.
    int indexOfCaption(const QString& caption) const;
    int indexOfValue(const QString& value) const;

    bool operator==(const OptionList&) const = default;

private:
    std::vector<OptionItem> items_;
};

// True when a value goes as a number (numbered-parameter printers), false when it goes as a command word:
// protocol generation 1, a model of KeyOnlyModels or "U570", or AltCmdSet 1. `model` is the base model
// name, compared as a whole, case-sensitive text.
bool NumberedValueRule(int generation, const QString& model, int altCmdSet);

// Everything the lists depend on, stated explicitly so that each list is a function of it.
struct OptionListInputs {
    int generation = 0;         // ProtocolGeneration: 0 not detected, 1 V20, 2 V10
    QString model;              // base model name (TZumoVar.GetCurPrtName)
    QString displayModel;       // the model's name as the model list shows it
    int altCmdSet = 0;          // AltCmdSet: 1 makes every printer take numbered values
    QString languageId;         // CurLanguageId, decimal text ("1028", "1046", ...)
    bool factoryMode = false;   // started with "-Factory"
    QString protocolAutoOption; // per-model user option "ProtocolType_Auto_Support_Para1" ("1": AUTO shown)
    // Whether a feature holds; empty means the feature catalogue: IsFtnEnabled(featureId, model).
    std::function<bool(const QString& featureId)> feature;
    // Display name of a language ("Lang_Word_EN"); empty means [Global] of the base language file.
    std::function<QString(const QString& key)> languageName;

    bool HasFeature(const QString& featureId) const;
    bool Numbered() const { return NumberedValueRule(generation, model, altCmdSet); }
};

// The fill rules as pure functions of their inputs. Captions are language texts (core::langText) of the
// keys named in each routine; the code-page list has fixed captions.
namespace option_lists
{

// Models asked for their protocol generation, comma-framed (one empty entry, so an empty name counts as
// listed). The numbered print-mode list offers the rotary cutter to these models.
inline constexpr char NewerModelList[] =
    ",qM5C,qR5C,qR5A,qR5N,qW5C,Z-6500,DYY-11VK,D60,DX530C,DX510C,DX520C,DX530A,qR355,Y520,U540K,RD53V,"
    "Ostel,Sembra,Dorva,Quillo,TORMEL,qR5L,VYN CY59 LCD USE,VYN CY59 USE,,OMBREL RD3572,MDR-931,KV700,"
    "KV740,KV900,KV940,BD5111M,qW5N,qM5N,qR5K,FD41,Corvane,Telis,Corvane Pro,Telis Pro,DYY-11VKC,";
bool IsNewerModel(const QString& model);

// Single values and captions, each exactly what its list uses.
QString DhcpOnValue(const OptionListInputs& in);  // "1", else "on"
QString DhcpOffValue(const OptionListInputs& in); // "0", else "off"
QString WlanDhcpOnValue(const OptionListInputs& in);
QString WlanDhcpOffValue(const OptionListInputs& in);
QString WlanModeApValue(const OptionListInputs& in);  // "1", else TConstVar.WlanModeAp "AP"
QString WlanModeStaValue(const OptionListInputs& in); // "2", else TConstVar.WlanModeSta "STA"
QString AutoformOnValue(const OptionListInputs& in);  // "1", else "on"
QString AutoformOffValue(const OptionListInputs& in); // "0", else "off"
QString CharSetDoubleByteValue();                     // "0"
QString LoadMethodUtf8Value();                        // "1"
QString DplControlCodesCustomValue();                 // "custom"
QString CutterCaption();                              // "cmbAction4"
QString PeelCaption();                                // "cmbAction3"
QString NetSwitchOnCaption();                         // "Lang_Word_Open2"
QString WlanSwitchOnCaption();                        // "Lang_Word_Open2"
QString WlanDhcpOnCaption();                          // "ON"
QString WlanDhcpOffCaption();                         // "OFF"
QString WlanModeApCaption();                          // "cmbWorkMode1"
QString WlanModeStaCaption();                         // "cmbWorkMode2"
QString CharSetDoubleByteCaption(const OptionListInputs& in);
QString CharSetUtf8Caption(const OptionListInputs& in);
QString LoadMethod1Caption();
QString RotaryCutterCaption(const OptionListInputs& in); // fixed Chinese text for 1028

// Lists with fixed lines.
OptionList BtSimplePairingList();
OptionList BtSwitchList(const OptionListInputs& in);
OptionList FwCheckOnRunList();
OptionList FwCheckOnSelPrtList();
OptionList CharSetList(const OptionListInputs& in);
OptionList LoadMethodList();
OptionList ParityList();
OptionList StopBitsList();
OptionList FlowControlList(const OptionListInputs& in);
OptionList PrintMethodList();
OptionList RibbonSwitchList();
OptionList CutterRetreatList();
OptionList DetectionSwitchList();
OptionList DplControlCodesList(const OptionListInputs& in);
OptionList DplModuleSwitchList();
OptionList DplModuleStyleAList();
OptionList ProtocolAutoSupportList();
OptionList DisplayLangList(const OptionListInputs& in);
OptionList DhcpList(const OptionListInputs& in);
OptionList NetSwitchList(const OptionListInputs& in);
OptionList WlanSwitchList(const OptionListInputs& in);
OptionList WlanKeyRequireList(const OptionListInputs& in);
OptionList WlanDhcpList(const OptionListInputs& in);
OptionList WlanModeList(const OptionListInputs& in);
OptionList RibbonList(const OptionListInputs& in);
OptionList ZPrintModeList(const OptionListInputs& in);
OptionList ZMediaPowerUpList(const OptionListInputs& in);
OptionList ZHeadCloseList(const OptionListInputs& in);
OptionList CodePageList(); // the 43 lines of CodePageTable

// Mode of the paper-sensor and sensor-select lists: the main window passes ModelMode when it applies a
// model and LanguageMode when it applies the language (only ModelMode consults the features).
inline constexpr int LanguageMode = 1;
inline constexpr int ModelMode = 2;

// The paper-sensor list with the positions of its entries (-1 when absent). On numbered printers the
// fourth option has the value "2" like gap, so positions come from the rule, not from a value search.
struct PaperSensorChoice {
    OptionList list;
    int gapIndex = -1;
    int blackMarkIndex = -1;
    int continuousIndex = -1;
};
PaperSensorChoice PaperSensorList(const OptionListInputs& in, int mode);

struct SensorSelectChoice {
    OptionList list;
    int transmissiveIndex = -1;
    int reflectiveIndex = -1;
};
SensorSelectChoice SensorSelectList(const OptionListInputs& in, int mode);

// Mode 2: "1", "0"; any other mode "on", "off" (the reprint list gets 2 on generation-1 printers).
OptionList ReprintAfterErrorList(int mode);

// The emulation list. An emulation already in the list is recognised by its caption without the "*" mark
// (the AUTO line may read "AUTO*"), so no emulation is listed twice, whatever its value.
OptionList ProtocolList(const OptionListInputs& in);

// The print-mode pairs of text-command printers (values are print-mode words).
OptionList PrintModeList(const OptionListInputs& in);

// The word tables of SelEnumWord (0 to 9); empty for any other number. Table 4 leaves "calibration" out
// when the model has no calibration at power-up.
QStringList EnumWordTable(int table, const OptionListInputs& in);
inline constexpr int EnumWordTableCount = 10;

// Button grid: buttons placed row by row, `columns` per row. Distances in pixels.
struct ButtonGrid {
    int count = 0; // buttons placed so far
    int columns = 3;
    int leftMargin = 6; // also the gap between columns
    int topMargin = 6;
    int horizontalGap = 6; // kept for the layout record; columns are spaced by leftMargin
    int verticalGap = 6;
    int rows = 0;       // rows in use
    int lastColumn = 0; // column the next button goes to
};
struct GridPlace {
    int left = 0; // pixels
    int top = 0;  // pixels
};
// Where the next button of the given size (pixels) goes; advances the grid.
GridPlace PlaceNextGridButton(ButtonGrid& grid, int buttonWidth, int buttonHeight);

} // namespace option_lists

// ---- Combo routines ----

// How SelectComboItem matches and what it does when nothing matches.
struct ComboSelectOptions {
    bool ignoreCase = false;      // true: compare lower-cased (A to Z), as SelectComboItemByText does
    bool firstItemOnMiss = false; // true: select item 0 when nothing matches; false: keep the selection
};
// Selects the first item equal to the text; true when one matched. On a miss the selection stays as it
// was unless `firstItemOnMiss`. A null combo gives false.
bool SelectComboItem(QComboBox* combo, const QString& text, ComboSelectOptions options = {});

// ---- The lists of the printer-state object ----

// Base of TZumoVar: the list fields the settings pages read, the fill routines that build them with the
// object's current state, the lookups, and the small combo and layout routines. TZumoVar supplies the
// model names and the per-model user option through the protected hooks.
class TZumoVarLists
{
public:
    TZumoVarLists();
    virtual ~TZumoVarLists();
    TZumoVarLists(const TZumoVarLists&) = delete;
    TZumoVarLists& operator=(const TZumoVarLists&) = delete;

    // The list of each combo, named after it (cmbRibbon: RibbonList); created empty, filled on demand
    // by passing the field to its fill routine.
    OptionList RibbonList;
    OptionList ZMediaPowerUpList;
    OptionList ZHeadCloseList;
    OptionList PaperSensorList;
    OptionList ReprintAfterErrorList;
    OptionList ProtocolList;
    OptionList ZPrintModeList;
    OptionList SensorSelectList;
    OptionList ParityList;
    OptionList DhcpList;
    OptionList BtSimplePairingList;
    OptionList WlanModeList;
    OptionList WlanDhcpList;
    OptionList DplControlCodesList;
    OptionList FlowControlList;
    OptionList StopBitsList;
    OptionList PrintMethodList;
    OptionList RibbonSwitchList;
    OptionList DetectionSwitchList;
    OptionList CutterRetreatList;
    OptionList DisplayLangList;

    // Item positions set by the fill routines and read by the pages; -1 when the entry is absent.
    int PaperSensorGapIndex = -1;
    int PaperSensorBlackMarkIndex = -1;
    int PaperSensorContinuousIndex = -1;
    int SensorSelectTransmissiveIndex = -1;
    int SensorSelectReflectiveIndex = -1;
    int DhcpOffItemIndex = 1;

    // Bluetooth option words: 0, 1 "enable", "disable" and 2, 3 their captions (simple pairing); 4 to 7
    // the same for multi-connection; 8 to 11 for the random address. The Bluetooth dialog sets the
    // captions. The print-mode arrays are kept in the two fields below.
    std::array<QString, 12> BtOptionWords;
    QStringList PrintModeValues;   // print-mode words of text-command printers
    QStringList PrintModeCaptions; // their captions, same positions

    option_lists::ButtonGrid Grid; // the button-grid numbers

    // The inputs of every list: ProtocolGeneration, AltCmdSet, CurLanguageId and FactoryMode of the
    // process, the model names of the hooks, features from the catalogue. The per-model user option is
    // read only by FillProtocolList.
    virtual OptionListInputs ListInputs() const;
    bool UsesNumberedValues() const; // NumberedValueRule for the current state

    // Fill routines: each replaces the list's items. Pass the field named after the combo, or a list of
    // the caller's own for the lists without a field.
    void FillBtSimplePairingList(OptionList& list) const;
    void FillBtSwitchList(OptionList& list) const;
    void FillFwCheckOnRunList(OptionList& list) const;
    void FillFwCheckOnSelPrtList(OptionList& list) const;
    void FillCharSetList(OptionList& list) const;
    void FillLoadMethodList(OptionList& list) const;
    void FillParityList(OptionList& list) const;
    void FillStopBitsList(OptionList& list) const;
    void FillFlowControlList(OptionList& list) const;
    void FillPrintMethodList(OptionList& list) const;
    void FillRibbonSwitchList(OptionList& list) const;
    void FillCutterRetreatList(OptionList& list) const;
    void FillDetectionSwitchList(OptionList& list) const;
    void FillDplControlCodesList(OptionList& list) const;
    void FillDplModuleSwitchList(OptionList& list) const;
    void FillDplModuleStyleAList(OptionList& list) const;
    void FillProtocolAutoSupportList(OptionList& list) const;
    void FillDisplayLangList(OptionList& list) const;
    void FillDhcpList(OptionList& list); // also DhcpOffItemIndex := 1
    void FillNetSwitchList(OptionList& list) const;
    void FillWlanSwitchList(OptionList& list) const;
    void FillWlanKeyRequireList(OptionList& list) const;
    void FillWlanDhcpList(OptionList& list) const;
    void FillWlanModeList(OptionList& list) const;
    void FillRibbonList(OptionList& list) const;
    void FillZPrintModeList(OptionList& list) const;
    void FillZMediaPowerUpList(OptionList& list) const;
    void FillZHeadCloseList(OptionList& list) const;
    void FillCodePageList(OptionList& list) const;
    void FillPaperSensorList(OptionList& list, int mode);  // also the three paper-sensor positions
    void FillSensorSelectList(OptionList& list, int mode); // also the two sensor-select positions
    void FillReprintAfterErrorList(OptionList& list, int mode) const;
    void FillProtocolList(OptionList& list) const; // reads the per-model user option
    // Empties both print-mode arrays, then fills them by the first print-mode rule of the model.
    void BuildPrintModeArrays();

    // Single values and captions, each exactly what its list uses.
    QString GetDhcpOnValue() const;
    QString GetDhcpOffValue() const;
    QString GetWlanDhcpOnValue() const;
    QString GetWlanDhcpOffValue() const;
    QString GetWlanModeApValue() const;
    QString GetWlanModeStaValue() const;
    QString GetAutoformOnValue() const;
    QString GetAutoformOffValue() const;
    QString GetCharSetDoubleByteValue() const;
    QString GetLoadMethodUtf8Value() const;
    QString GetDplControlCodesCustomValue() const;
    QString GetCutterCaption() const;
    QString GetPeelCaption() const;
    QString GetNetSwitchOnCaption() const;
    QString GetWlanSwitchOnCaption() const;
    QString GetWlanDhcpOnCaption() const;
    QString GetWlanDhcpOffCaption() const;
    QString GetWlanModeApCaption() const;
    QString GetWlanModeStaCaption() const;
    QString GetCharSetDoubleByteCaption() const;
    QString GetCharSetUtf8Caption() const;
    QString GetLoadMethod1Caption() const;

    // Lookups. Each reports "not found" as std::nullopt, never as an empty value or item 0.
    //
    // The value of the first item whose caption equals the text exactly. A found value may be empty (the
    // fourth paper-sensor option on text-command printers, the blank line of the auto-support list): a
    // caller that would send an empty value to the printer skips that write; GetValueToWrite does both
    // checks at once.
    static std::optional<QString> GetNameByValue(const QString& caption, const OptionList& list);
    // As GetNameByValue, but also nullopt for an empty value: the value a writer may send, or nothing.
    static std::optional<QString> GetValueToWrite(const QString& caption, const OptionList& list);
    // The caption of the first item whose value equals the text; with TConstVar::MatchIgnoreCase both sides
    // are upper-cased first.
    static std::optional<QString> GetValueByName(const QString& value, const OptionList& list,
                                                 int mode = TConstVar::MatchExact);
    // The element of `to` at the position of `text` in `from`; nullopt when the text is absent or `to`
    // is shorter.
    static std::optional<QString> CaptionToValue(const QString& text, const QStringList& from,
                                                 const QStringList& to);
    static std::optional<QString> ValueToCaption(const QString& text, const QStringList& from,
                                                 const QStringList& to);
    // Simple pairing through BtOptionWords 0 to 3.
    std::optional<QString> GetSimplePairingValue(const QString& caption) const;
    std::optional<QString> GetSimplePairingCaption(const QString& value) const;

    // Switch rows of the settings pages: shown only in factory mode, for the models of the feature or of
    // the fixed group.
    bool IsBtSwitchShown() const;
    bool IsNetSwitchShown() const;
    bool IsWlanSwitchShown() const;

    // Key filters of the edit fields: backspace (8) counts as allowed.
    static bool IsAlphaNumKey(QChar c);
    static bool IsAlphaNumChar(QChar c);
    static bool IsHexDigitKey(QChar c);

    // Button grid of the button panels.
    void ResetButtonGrid();
    void PlaceGridButton(QWidget* button); // moves the button to the next grid place

    // Combo routines (UI thread only).
    static void FillComboByValues(QComboBox* combo, const OptionList& list); // the captions, in order
    static void FillComboByTexts(QComboBox* combo, const QStringList& texts);
    // Selects the first item equal to the text (case counts); true when found, selection unchanged
    // otherwise.
    static bool SelComboItemByText(QComboBox* combo, const QString& text);
    // With a word: selects the item at the word's position in word table `table` and returns true; when
    // the word is not in the table (or the combo has no such item) the selection stays and the result is
    // false, so an unknown reply is a read failure rather than item 0. Without a word (empty): puts the
    // table's word at `index` into `outWord` and returns true; false when the index is outside the table.
    bool SelEnumWord(QComboBox* combo, const QString& word, QString* outWord, int table, int index) const;
    // Gives the form the dialog border: title and close button, no minimise or maximise.
    static void SetDialogBorder(QWidget* form);

protected:
    // State hooks: TZumoVar overrides them with GetCurPrtName, GetCurPrtDisplayName and its user-option
    // store (ReadUserCfgValue of "ProtocolType_Auto_Support_Para1", id "ProtocolType_Auto_Support").
    //
    // Base name of the current model (every model test and feature check uses it). Default: the model
    // the feature check answers for (FtnCurrentModel).
    virtual QString ListModelName() const;
    // The model's name as the model list shows it. Default: ListModelName().
    virtual QString ListDisplayModelName() const;
    // The per-model user option "ProtocolType_Auto_Support_Para1" of file id
    // "ProtocolType_Auto_Support". Default: empty (no store).
    virtual QString ReadProtocolAutoSupportOption() const;
};

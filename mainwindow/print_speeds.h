// The print speeds a model offers at a resolution: the items of the speed combo, without widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Models offered speeds 5 and 6 at 203 dpi besides those of ModelsSpeedTo6At203 (base names).
inline constexpr char ModelsSpeedTo6At203Extra[] = ",qR355 Plus,MV580,qR5Y,KV700,KV740,KV900,KV940,BD5111M,";

// What the speed list depends on.
struct PrintSpeedInputs {
    QString model;        // base model name (TZumoVar.GetCurPrtName)
    QString speedModel;   // speed model name (TZumoVar.GetSpeedPrtName): the display name
    QString dpiText;      // PrinterDpiText: "203", "300", "600" or any other text (also empty)
    // Whether a feature holds for the base model; empty: the feature catalogue (IsFtnEnabled).
    std::function<bool(const QString& featureId)> feature;

    bool HasFeature(const char* featureId) const;
};

// The items of cmbPrintSpeed (FillPrintSpeedList), as decimal texts in ascending order. The first rule
// that applies decides:
// 1. feature "FTNNo_PrintSpeed_WithNoDpi__AA_From0000To0012", or the speed model name in that feature's
//    group: 2 to 12 at every resolution;
// 2. feature "FTNNo_SpeedType1": 2 to 8 at "203", 2 to 6 at "300" (other resolutions go on);
// 3. feature "FTNNo_SpeedType2": 2 to 8 at "203" (other resolutions go on);
// 4. "2", "3", "4", then the first group of the speed-group table (mdlGlobalFTN.h) that holds the model
//    at this resolution adds its higher speeds; none: "2", "3", "4" alone.
// Several groups may hold a model: the earliest group wins ("qH8L" gets 2 to 7 at "203").
QStringList PrintSpeedItems(const PrintSpeedInputs& in);

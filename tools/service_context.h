// What the bench service tools depend on (generation, model, features, zone, modes), stated explicitly so their plans are pure functions of it.
#pragma once

#include "printer/mdlZumoVarLists.h"

#include <QString>
#include <cstdint>

struct ServiceContext {
    OptionListInputs in;              // generation (0, 1 = V20, 2 = V10), base model, AltCmdSet, features
    std::uint8_t paramZone = 1;       // zone byte of numbered frames (0 in factory mode)
    bool factoryMode = false;         // started in factory mode
    bool debugMode = false;           // debug mode chosen at start
    QString measureUnit = QStringLiteral("mm");  // MeasureUnitText: "mm" or "Inch"
    bool modelInHideList = false;     // ModelInHideList: the model is in the edition's second printer list
                                      // (the main window's page adaptation decides it; Current() leaves it false)

    // The program's state now: ProtocolGeneration, the current base model, AltCmdSet, ParamZone,
    // FactoryMode, DebugModeChosen, MeasureUnitText; features from the feature catalogue.
    static ServiceContext Current();

    int generation() const { return in.generation; }
    const QString& model() const { return in.model; }
    bool HasFeature(const char* featureId) const { return in.HasFeature(QLatin1String(featureId)); }
    // True when the model is in the comma-framed `group` (",a,b,").
    bool ModelIn(const char* group) const;
};

// Model groups the service tools tell apart (comma-framed).
inline constexpr char KeyOnlyGroup[] = ",qR355 Plus,qR5Y,MV580,";  // two-pass replies, status variant
inline constexpr char TrayGroup[] = ",DYY-11VK,DYY-11VKC,";
inline constexpr char TemplateOffsetModel[] = ",DYY-11VKC,";

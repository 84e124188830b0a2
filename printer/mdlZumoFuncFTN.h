// Feature check: whether a feature holds for a model, by the feature's model group.
#pragma once

#include <QString>

// Base name of the model applied last, for which IsFeature answers. Empty until the first model
// application and after shutdown. Safe to read from worker threads.
QString FtnCurrentModel();
void SetFtnCurrentModel(const QString& model);

// True when "," + model + "," occurs in the model group of the first catalogue entry whose id equals
// `id` (whole text, with case). An id the catalogue does not hold gives false and an empty list.
// `list` (optional) receives the feature's model group; it stays empty for "FTNNo_IsRibbon".
bool IsFeatureForModel(const QString& id, const QString& model, QString* list = nullptr);

// IsFeatureForModel for FtnCurrentModel().
bool IsFeature(const QString& id, QString* list = nullptr);

// The feature check for a given base model name; the entry that the printer-state object delegates to.
inline bool IsFtnEnabled(const QString& featureId, const QString& baseModelName)
{
    return IsFeatureForModel(featureId, baseModelName);
}

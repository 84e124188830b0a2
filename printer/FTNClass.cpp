// Per-model flag object: the ribbon and screen flags from the feature groups.
#include "printer/FTNClass.h"

#include "printer/mdlConst_Ftn.h"
#include "printer/mdlGlobalFTN.h"

namespace {

bool inFeatureGroup(const char* featureId, const QString& model)
{
    const FeatureEntry* entry = FindFeature(QString::fromLatin1(featureId));
    // The commas around the model make it match only as a whole entry: "qM3" is not found in
    // ",qM3A,". The group text therefore needs a comma at both ends. An unknown feature counts as
    // not in the group.
    return entry && FeatureModelGroup(*entry).contains(u',' + model + u',');
}

}  // namespace

TFTNClass::~TFTNClass() = default;

QString TFTNClass::GetModel() const
{
    return Model;
}

void TFTNClass::SetModel(const QString& model)
{
    Model = model;
    // The model must be stored first, because UpdateFlags reads it.
    UpdateFlags();
}

void TFTNClass::UpdateFlags()
{
    IsRibbon = inFeatureGroup(FTNNo_IsRibbon, Model) ? 1 : 0;
    IsScreenFile = inFeatureGroup(FTNNo_IsScreenFile, Model) ? 1 : 0;
}

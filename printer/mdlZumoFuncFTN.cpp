// Feature check: answers whether a feature holds for a model from the feature catalogue.
#include "printer/mdlZumoFuncFTN.h"

#include "printer/FTNQm3aClass.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlGlobalFTN.h"

#include <mutex>

namespace {

std::mutex& currentModelMutex()
{
    static std::mutex m;
    return m;
}

QString& currentModel()
{
    static QString model;
    return model;
}

}  // namespace

QString FtnCurrentModel()
{
    std::lock_guard lock(currentModelMutex());
    return currentModel();
}

void SetFtnCurrentModel(const QString& model)
{
    std::lock_guard lock(currentModelMutex());
    currentModel() = model;
}

bool IsFeatureForModel(const QString& id, const QString& model, QString* list)
{
    if (list)
        list->clear();
    const FeatureEntry* entry = FindFeature(id);
    if (!entry)
        return false;
    if (id == QLatin1StringView(FTNNo_IsRibbon)) {
        // The ribbon answer for qM3A comes from its series object; the list is not handed out.
        if (model == QLatin1StringView("qM3A")) {
            const TFTNQm3a series;
            return series.IsRibbon != 0;
        }
        return FeatureModelGroup(*entry).contains(u',' + model + u',');
    }
    const QString group = FeatureModelGroup(*entry);
    if (list)
        *list = group;
    return group.contains(u',' + model + u',');
}

bool IsFeature(const QString& id, QString* list)
{
    return IsFeatureForModel(id, FtnCurrentModel(), list);
}

// Printer side of the key and automatic-template frames: the RFID key download's start and the answers of the printers that confirm the automatic-template mode and deletes.
#include "sim_frames.h"

#include "sim_store.h"

namespace sim {

namespace {

bool confirmsAutoform(const ModelStore& store)
{
    return QByteArray(kAutoformConfirmModels).contains("," + store.model().toUtf8() + ",");
}

}  // namespace

bool isKeyDownloadStart(const Unit& unit)
{
    return unit.kind == UnitKind::Text && unit.verb == "do" && unit.words.value(0) == "rfid_limit_key_download" &&
           (unit.words.value(1) == "paper" || unit.words.value(1) == "ribbon");
}

void describeKeyDownload(const Unit& unit, QByteArray& type, QByteArray& name, qint64& size)
{
    name = unit.words.value(1);
    type = name + "_key";
    bool ok = false;
    size = unit.words.value(2).toLongLong(&ok);
    if (!ok)
        size = -1;
}

std::optional<QByteArray> frameAnswer(const Unit& unit, const ModelStore& store,
                                      const std::optional<QByteArray>& storeAnswer)
{
    if (unit.kind != UnitKind::Text || !confirmsAutoform(store))
        return std::nullopt;
    if (unit.verb == "setval" && unit.words.value(0) == "autoform_switch")
        return QByteArray("OK");
    if (unit.verb == "do" && unit.words.value(0) == "delete" && unit.words.value(1) == "autoform" && storeAnswer &&
        *storeAnswer == "OK")
        return *storeAnswer + QByteArray(1, '\0');
    return std::nullopt;
}

}  // namespace sim

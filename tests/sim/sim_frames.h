// Printer side of the key and automatic-template frames: the RFID key download's start and the answers of the printers that confirm the automatic-template mode and deletes.
#pragma once

#include "sim_parser.h"

#include <QByteArray>
#include <optional>

namespace sim {

class ModelStore;

// do "rfid_limit_key_download","paper"|"ribbon",<size>, : a key file follows in block frames.
bool isKeyDownloadStart(const Unit& unit);
// The received file's type ("paper_key" or "ribbon_key"), name ("paper" or "ribbon") and announced size.
void describeKeyDownload(const Unit& unit, QByteArray& type, QByteArray& name, qint64& size);

// Models that answer the automatic-template mode switch with "OK" and confirm an automatic-template
// delete with three bytes ("OK" and a NUL byte).
inline constexpr char kAutoformConfirmModels[] = ",KB-W400,";

// The answer that replaces the store's for a unit on such a model, or nullopt to keep the store's:
// setval "autoform_switch" <value> is answered "OK"; a confirmed do "delete" "autoform" (store answer
// "OK") gets a NUL byte after it.
std::optional<QByteArray> frameAnswer(const Unit& unit, const ModelStore& store,
                                      const std::optional<QByteArray>& storeAnswer);

}  // namespace sim

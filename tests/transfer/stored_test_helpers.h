// Small helpers shared by the stored-file and stored-font tests: a context with chosen features, a reply.
#pragma once

#include "transfer/stored_files.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace transfer_test {

inline const QByteArray kPrefix("\x1b\x1c& V1 ", 7);

// A context of the given generation and model with exactly the listed features.
inline StoredFilesContext context(int generation, const char* model = "qM5C", QSet<QString> features = {})
{
    StoredFilesContext c;
    c.in.generation = generation;
    c.in.model = QLatin1String(model);
    c.in.feature = [features](const QString& id) { return features.contains(id); };
    return c;
}

inline ListReply reply(QByteArray bytes, bool cutOff = false)
{
    return ListReply{.bytes = std::move(bytes), .cutOff = cutOff};
}

}  // namespace transfer_test

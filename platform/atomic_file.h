// Whole-file replacement that either puts every byte on disk or leaves the old file as it was.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// Replaces the file at `path` with `bytes`: they go to a new file beside it, which is flushed to disk
// and renamed over the old one only when every byte was written, synced and closed without error. On
// any failure (disk full, file-size limit, no right to write, ...) the new file is removed, the old one
// stays whole, `error` (optional) receives a readable reason and the result is false.
// The replacement keeps the old file's permission bits; a new file gets 0666 less the umask. A
// symbolic link stays a link: the file it points to is replaced. The folder must exist.
//
// `sync` decides how far the bytes must have come when the call returns: ToDisk (the default) syncs the
// new file before the rename and the folder after it, so that the change also survives a power cut;
// ToSystem hands them to the operating system only (they survive the program's end, a crash included,
// and a failed write is still reported), for records that are rewritten often and may fall back to their
// previous state after a power cut.
enum class WriteSync { ToDisk, ToSystem };
bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr,
                         WriteSync sync = WriteSync::ToDisk);

}  // namespace platform

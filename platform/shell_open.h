// Opening links and the program's own files with the desktop's default application, for safe targets only.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

enum class ShellOpenResult {
    Opened,
    BadUrl,         // empty or unparsable text, or a web link without a host
    RefusedScheme,  // anything but the schemes the call allows (file:, javascript:, ftp:, ...)
    NotAFile,       // a local file that is not an existing regular file, or a relative path
    OpenFailed,     // the desktop could not open an allowed target
};

// Readable text of a result, for logs and message boxes.
QString shellOpenResultText(ShellOpenResult result);

// Which links a call accepts: web links only (links from outside: editions, the firmware service),
// or web and mail links.
enum class LinkScope { Web, WebOrMail };

// The decision alone, without opening anything: Opened means "would be opened".
ShellOpenResult checkLink(const QString& url, LinkScope scope);
ShellOpenResult checkLocalFile(const QString& absolutePath);

// Opens an http, https (and, with WebOrMail, mailto) link. Every other scheme is refused and logged.
ShellOpenResult openLink(const QString& url, LinkScope scope = LinkScope::WebOrMail);
// Opens a file the program itself names (its help file): an absolute path to an existing regular file.
ShellOpenResult openLocalFile(const QString& absolutePath);

// Replaces QDesktopServices::openUrl for tests; an empty function restores it.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

}  // namespace platform

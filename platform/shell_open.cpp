// Shell-open stand-in over QDesktopServices, limited to web and mail links and the program's own files.
#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <mutex>

Q_LOGGING_CATEGORY(lcShell, "platform.shell")

namespace platform {
namespace {

// Guards g_opener, which setUrlOpener may replace while another thread is opening something.
std::mutex g_openerMutex;
UrlOpener g_opener;

bool openWithDesktop(const QUrl& url)
{
    UrlOpener opener;
    {
        // The function is copied under the lock and called after its release. Calling it while
        // locked would deadlock if it called setUrlOpener, and would block other callers while it
        // runs.
        std::lock_guard lock(g_openerMutex);
        opener = g_opener;
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

// Shared by the check and the opening, so the URL that was judged is the one opened. Strict mode
// makes malformed text invalid instead of having Qt repair it.
QUrl parseLink(const QString& text) { return QUrl(text.trimmed(), QUrl::StrictMode); }

}  // namespace

QString shellOpenResultText(ShellOpenResult result)
{
    switch (result) {
    case ShellOpenResult::Opened:
        return QStringLiteral("opened");
    case ShellOpenResult::BadUrl:
        return QStringLiteral("not a valid link");
    case ShellOpenResult::RefusedScheme:
        return QStringLiteral("only http, https and mail links are opened");
    case ShellOpenResult::NotAFile:
        return QStringLiteral("the file does not exist");
    case ShellOpenResult::OpenFailed:
        return QStringLiteral("no application could open it");
    }
    return QString();
}

ShellOpenResult checkLink(const QString& text, LinkScope scope)
{
    const QUrl url = parseLink(text);
    // Text without a scheme, such as "help.html", parses as a valid relative URL, so the scheme is
    // tested separately and reported as BadUrl, not RefusedScheme.
    if (text.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return ShellOpenResult::BadUrl;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return url.host().isEmpty() ? ShellOpenResult::BadUrl : ShellOpenResult::Opened;
    // A mail link has no host; its address is the path, so that is what must not be empty. With
    // LinkScope::Web the test fails and the link ends as RefusedScheme.
    if (scheme == u"mailto" && scope == LinkScope::WebOrMail)
        return url.path().isEmpty() ? ShellOpenResult::BadUrl : ShellOpenResult::Opened;
    return ShellOpenResult::RefusedScheme;
}

ShellOpenResult checkLocalFile(const QString& absolutePath)
{
    const QFileInfo info(absolutePath);
    // isFile follows symbolic links, so a link to a regular file passes, while a directory does
    // not.
    if (absolutePath.isEmpty() || !absolutePath.startsWith(u'/') || !info.isFile())
        return ShellOpenResult::NotAFile;
    return ShellOpenResult::Opened;
}

ShellOpenResult openLink(const QString& text, LinkScope scope)
{
    const ShellOpenResult verdict = checkLink(text, scope);
    // Opened from the check only means permitted; the real attempt follows and can still turn the
    // result into OpenFailed.
    if (verdict != ShellOpenResult::Opened) {
        qCWarning(lcShell).noquote() << "link not opened:" << text << "-" << shellOpenResultText(verdict);
        return verdict;
    }
    if (!openWithDesktop(parseLink(text))) {
        qCWarning(lcShell).noquote() << "link could not be opened:" << text;
        return ShellOpenResult::OpenFailed;
    }
    return ShellOpenResult::Opened;
}

ShellOpenResult openLocalFile(const QString& absolutePath)
{
    const ShellOpenResult verdict = checkLocalFile(absolutePath);
    if (verdict != ShellOpenResult::Opened) {
        qCWarning(lcShell).noquote() << "file not opened:" << absolutePath << "-"
                                     << shellOpenResultText(verdict);
        return verdict;
    }
    // The path goes straight to the opener because openLink would refuse its file: scheme.
    // Canonical form resolves symbolic links and ".." parts first.
    if (!openWithDesktop(QUrl::fromLocalFile(QFileInfo(absolutePath).canonicalFilePath()))) {
        qCWarning(lcShell).noquote() << "file could not be opened:" << absolutePath;
        return ShellOpenResult::OpenFailed;
    }
    return ShellOpenResult::Opened;
}

void setUrlOpener(UrlOpener opener)
{
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

}  // namespace platform

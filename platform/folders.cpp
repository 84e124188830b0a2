// Program folder, user-data root and where files "beside the program" really go on Linux.
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <mutex>
#include <unistd.h>

// Answers where the program's files live, each path built on the one before: exeDir() feeds a
// write check, and userDataRoot() is the fallback. The override string is shared between calls, so
// its mutex guards both reading and setting it. The real program folder is worked out once and
// kept, while the write check and the environment are consulted anew on each call.
Q_LOGGING_CATEGORY(lcFolders, "platform.folders")

namespace platform {
namespace {

std::mutex g_overrideMutex;
QString g_exeDirOverride;

// An empty string would become "/", the file system root, which is why setExeDirOverride() tests
// for empty first.
QString withSlash(QString dir)
{
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString withoutSlash(QString dir)
{
    // Stopping at one character keeps the root "/" from becoming empty.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString realExeDir()
{
    // applicationDirPath() needs the application object; before it exists the /proc link answers
    // instead.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QDir::currentPath();
}

bool writableFolder(const QString& dir)
{
    // Creating a file in a folder takes both write and search permission.
    const QByteArray native = QFile::encodeName(dir);
    return ::access(native.constData(), W_OK | X_OK) == 0;
}

}  // namespace

QString exeDir()
{
    {
        std::lock_guard lock(g_overrideMutex);
        if (!g_exeDirOverride.isEmpty())
            return g_exeDirOverride;
    }
    // The first call without an override fixes this value for the rest of the run.
    static const QString real = withSlash(realExeDir());
    return real;
}

void setExeDirOverride(const QString& dir)
{
    std::lock_guard lock(g_overrideMutex);
    g_exeDirOverride = dir.isEmpty() ? QString() : withSlash(dir);
}

QString userDataRoot()
{
    for (const char* var : {"LOCALAPPDATA", "XDG_DATA_HOME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return withoutSlash(v);
    }
    return withoutSlash(QDir::homePath() + QStringLiteral("/.local/share"));
}

QString besideProgramPath(const QString& fileName)
{
    const QString exe = exeDir();
    if (writableFolder(exe))
        return exe + fileName;
    const QString root = userDataRoot();
    // A failure is only logged; the caller still gets the path.
    if (!QDir().mkpath(root))
        qCWarning(lcFolders) << "cannot create the user-data folder" << root;
    return root + u'/' + fileName;
}

QString mapWindowsPath(const QString& windowsPath)
{
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    const bool hasDrive =
        path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
    if (!hasDrive)
        return path;
    // Everything after the drive stays under the home folder: "." and ".." are resolved here and a ".."
    // that would climb above the drive's root is dropped.
    QStringList kept;
    // "C:\a\..\..\b.log" drops "a", ignores the second "..", and gives "b.log" directly under
    // home.
    for (const QString& part : path.mid(2).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    const QString home = withoutSlash(QDir::homePath());
    return kept.isEmpty() ? home : home + u'/' + kept.join(u'/');
}

}  // namespace platform

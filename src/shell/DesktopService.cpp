/*
 * Opens folders, files and links through a replaceable DesktopService. The OrSay variants also
 * tell the user in a box when the desktop could not open a target that exists. Every entry checks
 * its target first (an existing folder, an existing file or a valid URL) and calls the service
 * only then. A missing target therefore returns false without a box.
 */
#include "DesktopService.h"

#include "MessageService.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {
DesktopService* g_current = nullptr;
}

DesktopService& DesktopService::current()
{
    // With no service set, or after setCurrent(nullptr), a function-local QtDesktopService is
    // used. A service that is set is not owned here.
    static QtDesktopService fallback;
    return g_current ? *g_current : fallback;
}

void DesktopService::setCurrent(DesktopService* service)
{
    g_current = service;
}

bool QtDesktopService::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool OpenFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    // The absolute path turns a relative path into a file URL the opener can resolve.
    return DesktopService::current().openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    return DesktopService::current().openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenUrl(const QUrl& url)
{
    return url.isValid() && DesktopService::current().openUrl(url);
}

QString noOpenerText(const QString& path, bool folder)
{
    return (folder ? QStringLiteral("No program was found to open this folder. You find it at:\n")
                   : QStringLiteral("No program was found to open this file. You find it at:\n"))
        + QDir::toNativeSeparators(path);
}

QString noLinkOpenerText(const QUrl& url)
{
    // A mailto link shows only its address, without the scheme.
    if (url.scheme() == QLatin1String("mailto"))
        return QStringLiteral("No program was found to write a mail. The address is:\n") + url.path();
    return QStringLiteral("No program was found to open this web page. Its address is:\n")
        + url.toString();
}

namespace {
// Returns false in two cases: silently when the target is missing, and after the box when opening
// failed.
bool openOrSay(const QString& path, bool folder, QWidget* owner)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !(folder ? info.isDir() : info.isFile()))
        return false;
    if (DesktopService::current().openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return true;
    MsgBox(noOpenerText(info.absoluteFilePath(), folder), MessageService::Ok,
           MessageService::Information, QString(), owner);
    return false;
}
} // namespace

bool OpenFolderOrSay(const QString& path, QWidget* owner)
{
    return openOrSay(path, true, owner);
}

bool OpenFileOrSay(const QString& path, QWidget* owner)
{
    return openOrSay(path, false, owner);
}

bool OpenUrlOrSay(const QUrl& url, QWidget* owner)
{
    // An invalid URL returns false with no box; a valid one that opened returns true.
    if (!url.isValid() || OpenUrl(url))
        return url.isValid();
    MsgBox(noLinkOpenerText(url), MessageService::Ok, MessageService::Information, QString(), owner);
    return false;
}

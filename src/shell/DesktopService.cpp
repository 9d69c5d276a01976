#include "DesktopService.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
DesktopService* g_current = nullptr;
}

DesktopService& DesktopService::current()
{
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

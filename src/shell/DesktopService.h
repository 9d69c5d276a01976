#pragma once
// Opening folders, files and web or mail links with the desktop's handler
// (never through a shell string). Tests replace the service.

#include <QString>
#include <QUrl>

class QWidget;

class DesktopService
{
public:
    virtual ~DesktopService() = default;
    // False when nothing could be started to open it (no desktop opener).
    virtual bool openUrl(const QUrl& url) = 0;

    static DesktopService& current();
    static void setCurrent(DesktopService* service);   // nullptr: QDesktopServices
};

class QtDesktopService : public DesktopService
{
public:
    bool openUrl(const QUrl& url) override;
};

// Opens an existing folder; anything else (missing, a file, empty text) is
// left alone and answers false.
bool OpenFolder(const QString& path);
// Opens an existing file with its default program.
bool OpenFile(const QString& path);
bool OpenUrl(const QUrl& url);

// As OpenFolder and OpenFile; when the folder or file is there but the
// desktop has nothing to open it with, a box says so and gives its path.
bool OpenFolderOrSay(const QString& path, QWidget* owner);
bool OpenFileOrSay(const QString& path, QWidget* owner);
// As OpenUrl; when the desktop has nothing to open a web or mail link with,
// a box says so and gives the address.
bool OpenUrlOrSay(const QUrl& url, QWidget* owner);
// The boxes' texts.
QString noOpenerText(const QString& path, bool folder);
QString noLinkOpenerText(const QUrl& url);

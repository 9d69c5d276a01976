#pragma once
// Test double of the desktop service: records the URLs it is asked to open.

#include "shell/DesktopService.h"

#include <QList>

class RecordingDesktopService : public DesktopService
{
public:
    RecordingDesktopService() { DesktopService::setCurrent(this); }
    ~RecordingDesktopService() override { DesktopService::setCurrent(nullptr); }
    RecordingDesktopService(const RecordingDesktopService&) = delete;
    RecordingDesktopService& operator=(const RecordingDesktopService&) = delete;

    QList<QUrl> opened;
    bool answer = true;
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return answer;
    }
};

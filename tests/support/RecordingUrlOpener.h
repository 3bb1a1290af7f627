#pragma once

#include "Platform/UrlOpener.h"

#include <QList>

// Records the URLs it is asked to open.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

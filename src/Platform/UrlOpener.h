#pragma once

#include <QUrl>

// Hands a URL to the desktop (browser, settings, file manager).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

#pragma once

#include "Platform/UrlOpener.h"

// URLs through QDesktopServices (xdg-open on this desktop).
class QtUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

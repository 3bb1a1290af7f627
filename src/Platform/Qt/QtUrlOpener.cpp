#include "Platform/Qt/QtUrlOpener.h"

#include <QDesktopServices>

QtUrlOpener& QtUrlOpener::shared()
{
    static QtUrlOpener opener;
    return opener;
}

bool QtUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

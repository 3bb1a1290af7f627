/*
 * Passes the URL to QDesktopServices and returns its answer unchanged.
 */
#include "Platform/Qt/QtUrlOpener.h"

#include <QDesktopServices>

bool QtUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

#pragma once

#include "Platform/Qt/QtKeychainBackend.h"
#include "Platform/Qt/QtUrlOpener.h"
#include "Platform/Qt/TimerScheduler.h"
#include "Platform/X11/X11AccessTrust.h"
#include "Platform/X11/X11KeyGrabber.h"
#include "Platform/X11/X11KeyInjector.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11Workspace.h"

class AppCatalog;

// This desktop's implementations of the platform interfaces, made once per run. The services above
// src/Platform receive them as the interfaces they implement. Made first and destroyed last: the main
// scheduler is registered for as long as it lives.
struct X11Platform {
    explicit X11Platform(AppCatalog& catalog);
    ~X11Platform();
    X11Platform(const X11Platform&) = delete;
    X11Platform& operator=(const X11Platform&) = delete;

    TimerScheduler scheduler;
    X11Pasteboard pasteboard;
    X11Workspace workspace;
    X11KeyInjector keys;
    X11KeyGrabber keyGrabber;
    X11AccessTrust trust;
    QtUrlOpener urlOpener;
    QtKeychainBackend keychain;
};

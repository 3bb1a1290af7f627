#pragma once

#include "Core/ClipKind.h"

#include <QString>
#include <QVariantMap>

// The usage event "paste.result" of one paste from the history.
struct PasteResultEvent {
    bool ok = false;
    // Bundle identifier of the application in front after the paste; "?" when unknown.
    QString targetApp;
    ClipKind kind = ClipKind::text;
    qint64 byteSize = 0;
    double ageSeconds = 0;
    int index = -1;
    bool viaSearch = false;

    QVariantMap properties() const;

    // Each boundary belongs to the bucket above it.
    static QString sizeBucket(qint64 bytes);
    static QString ageBucket(double seconds);
    static QString itemType(ClipKind kind);
};

#pragma once

#include "Core/ClipKind.h"

#include <QColor>
#include <QString>

// The colour and symbol by which every list and badge tells the entry kinds apart.
class ClipKindStyle {
public:
    ClipKindStyle() = delete;
    // Opaque sRGB.
    static QColor tint(ClipKind kind);
    // The name of the kind's symbol (see Symbols).
    static QString symbol(ClipKind kind);
};

/*
 * Maps each clip kind to a fixed colour and a symbol name through two stateless switches, which
 * need a new case whenever a kind is added.
 */
#include "UI/Palette/ClipKindStyle.h"

QColor ClipKindStyle::tint(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
        return QColor(142, 142, 147);
    case ClipKind::image:
        return QColor(255, 149, 0);
    case ClipKind::link:
        return QColor(10, 132, 255);
    case ClipKind::file:
        return QColor(48, 176, 199);
    case ClipKind::color:
        return QColor(255, 45, 85);
    }
    // Reached only by a value outside the listed kinds, which then looks like text. Without a
    // default label, compilers can warn about a missing kind.
    return QColor(142, 142, 147);
}

QString ClipKindStyle::symbol(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
        return QStringLiteral("doc.text");
    case ClipKind::image:
        return QStringLiteral("photo");
    case ClipKind::link:
        return QStringLiteral("link");
    case ClipKind::file:
        return QStringLiteral("doc");
    case ClipKind::color:
        return QStringLiteral("paintpalette");
    }
    return QStringLiteral("doc.text");
}

/*
 * Maps kinds to their stored names and back; ClipItem::hash also digests these names, so renaming
 * one changes the hashes of its entries.
 */
#include "Core/ClipKind.h"

QString toString(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
        return QStringLiteral("text");
    case ClipKind::image:
        return QStringLiteral("image");
    case ClipKind::link:
        return QStringLiteral("link");
    case ClipKind::file:
        return QStringLiteral("file");
    case ClipKind::color:
        return QStringLiteral("color");
    }
    return {};
}

std::optional<ClipKind> clipKindFromString(const QString& name)
{
    // Compares against toString, so a new kind must join this list too or its name won't read
    // back.
    for (ClipKind kind : {ClipKind::text, ClipKind::image, ClipKind::link, ClipKind::file, ClipKind::color})
        if (name == toString(kind))
            return kind;
    return std::nullopt;
}

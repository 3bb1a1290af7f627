#pragma once

#include <QString>

#include <optional>

// The kind of a history entry; stored by its name.
enum class ClipKind : quint8 { text, image, link, file, color };

QString toString(ClipKind kind);
// None for anything but one of the five names, exactly as written.
std::optional<ClipKind> clipKindFromString(const QString& name);

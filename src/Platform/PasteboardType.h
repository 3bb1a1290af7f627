#pragma once

#include <QString>

// The pasteboard types the application reads and writes, named independently of the window system. The
// X11 pasteboard maps each to its X targets (docs/PLATFORM.md); the three marker types keep their own
// names on every platform.
namespace PasteboardType {
inline const QString plainText = QStringLiteral("text/plain;charset=utf-8");
inline const QString rtf = QStringLiteral("text/rtf");
inline const QString html = QStringLiteral("text/html");
inline const QString png = QStringLiteral("image/png");
inline const QString tiff = QStringLiteral("image/tiff");
inline const QString fileURL = QStringLiteral("text/uri-list");
inline const QString color = QStringLiteral("application/x-color");
} // namespace PasteboardType

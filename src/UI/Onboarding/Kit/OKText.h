#pragma once

#include <QFont>
#include <QString>

class QLabel;

// The kit's text labels: system font by pixel size, a hierarchical colour, optionally wrapping with extra
// space between lines.
namespace OKText {
enum class Tone { primary, secondary, tertiary };

struct Options {
    int pixelSize = 13;
    QFont::Weight weight = QFont::Normal;
    Tone tone = Tone::primary;
    bool centred = false;
    bool wraps = false;  // never truncated: as many lines as it needs
    int lineSpacing = 0; // extra points between lines
};

QLabel* label(const QString& text, const Options& options);
} // namespace OKText

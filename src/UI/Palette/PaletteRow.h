#pragma once

#include "Core/ClipItem.h"
#include "Support/AppLanguage.h"
#include "UI/Palette/PaletteSources.h"

#include <QColor>
#include <QDateTime>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

// One entry of the palette's list: a 30 × 30 thumbnail, the title with its age, and at the trailing edge
// a pin mark, a ⌘-digit badge for the first nine rows and the source application's icon. The list paints
// rows only as they come into view, so a row is a value drawn into a rectangle, not a widget.
class PaletteRow {
public:
    static constexpr int height = 42; // 30 + 6 above and below
    static constexpr int thumbSide = 30;

    PaletteRow(const ClipItem& item, int index, bool isSelected, const QDateTime& now);

    void paint(QPainter& painter, const QRect& rect, const PaletteSources& sources, bool dark) const;

    // "just now" under 10 seconds (also for a date after now), else the relative age.
    QString ageText(const L10n& l10n, const LocalizedDates& dates) const;
    // "⌘1" … "⌘9" for the first nine rows as language draws them ("Ctrl+1"), none after.
    std::optional<QString> badgeText(AppLanguage language) const;

    // The colour of a colour entry's swatch: the low 24 bits of the hexadecimal digits after the first
    // character, grey 0x888888 when there is no text or it does not read as one unsigned number.
    static QColor swatchColour(const std::optional<QString>& colorHex);

private:
    void paintThumb(QPainter& painter, const QRect& rect, HistoryStore& store, bool dark) const;

    const ClipItem& m_item;
    int m_index;
    bool m_isSelected;
    QDateTime m_now;
};

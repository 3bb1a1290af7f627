/*
 * Shows a key combination as a row of painted labels. setParts() replaces all chips and then calls
 * relabel(), which also runs on a language change and only renames the existing chips. The parts
 * are stored as given, so each renaming starts from them and not from names in an earlier
 * language.
 */
#include "UI/Controls/KeyComboChips.h"

#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// One key cap: a fixed-height label, at least 20 wide so that single characters do not make a
// narrow chip, which paints its own fill and border under the text.
class KeyChip : public QLabel {
public:
    explicit KeyChip(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(Style::systemFont(12));
        setAlignment(Qt::AlignCenter);
        setContentsMargins(5, 0, 5, 0);
        setMinimumWidth(20);
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        applyColour();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // The text colour is set explicitly, so it has to be renewed when the appearance changes;
        // the fill and border read the palette at each paint.
        if (event->type() == QEvent::PaletteChange)
            applyColour();
    }

    void paintEvent(QPaintEvent* event) override
    {
        const bool dark = isDark(palette());
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF bounds = rect();
            painter.fillPath(Style::continuousRoundedRect(bounds, 5), Style::primary(dark, 0.045));
            // Half of the 0.5 pen width. The stroke is centred on its path, so this keeps it
            // inside the widget, and the radius shrinks equally, to 4.75, to stay concentric with
            // the fill.
            const qreal inset = 0.25;
            painter.setPen(QPen(Style::primary(dark, 0.14), 0.5));
            painter.drawPath(Style::continuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), 5 - inset));
        }
        QLabel::paintEvent(event);
    }

private:
    void applyColour() { Style::setTextColour(this, Style::label(isDark(palette()))); }
};

} // namespace

KeyComboChips::KeyComboChips(const QStringList& parts, const L10n& l10n, QWidget* parent)
    : QWidget(parent), m_l10n(l10n), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(3);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setParts(parts);
    // l10n is held by reference and must outlive this widget.
    connect(&l10n, &L10n::languageChanged, this, &KeyComboChips::relabel);
}

void KeyComboChips::setParts(const QStringList& parts)
{
    // Deleting a chip also takes it out of the layout, so no separate removal is needed.
    qDeleteAll(m_chips);
    m_chips.clear();
    m_parts = parts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        auto* chip = new KeyChip(this);
        m_layout->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips << chip;
    }
    relabel();
}

void KeyComboChips::relabel()
{
    const QStringList names = KeyNames::native(m_parts, m_l10n.language());
    // Pairs names and chips by position, which relies on native() returning a name for each part,
    // and on setParts() having filled both lists first.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setText(names.at(i));
}

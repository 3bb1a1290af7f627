/*
 * Shows one excluded application and keeps its name and icon current by calling the supplied
 * lookup, once on construction and again on each paint of the row. The result goes through
 * lookUp() to the name label and the icon view, which are touched only when something differs,
 * because a change made while painting schedules another paint. The remove button only emits
 * removeRequested(); taking the ID off the list is left to whoever listens.
 */
#include "UI/Settings/ExcludedAppRow.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/FocusRing.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

class ExcludedAppRow::Icon : public QWidget {
public:
    explicit Icon(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

    bool hasIcon() const { return m_icon.has_value(); }
    void setIcon(const std::optional<QIcon>& icon)
    {
        // Equal when both are absent or both share a cache key. The first test guarantees that
        // m_icon holds a value wherever icon does, so the dereference is valid. Without this
        // return, the row's paint would call update() here each time and repaint endlessly.
        if (icon.has_value() == m_icon.has_value() && (!icon || icon->cacheKey() == m_icon->cacheKey()))
            return;
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_icon) {
            m_icon->paint(&painter, rect());
            return;
        }
        painter.fillPath(Style::continuousRoundedRect(rect(), 4), Style::primary(isDark(palette()), 0.08));
    }

private:
    std::optional<QIcon> m_icon;
};

namespace {

class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent)
    {
        // Room around the symbol for the focus ring.
        setFixedSize(Symbols::side(14) + 4, Symbols::side(14) + 4);
        setCursor(Qt::PointingHandCursor);
        // Reachable with Tab, but a click does not move the focus here.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(palette());
        // The inset of 2 on each side takes back the 4 added to the fixed size, which leaves the
        // symbol exactly Symbols::side(14).
        Symbols::paint(painter, rect().adjusted(2, 2, -2, -2), QStringLiteral("xmark.circle.fill"), QFont::Normal,
                       isDown() ? Style::secondaryLabel(dark) : Style::tertiaryLabel(dark));
        FocusRing::paint(painter, *this, rect(), width() / 2.0);
    }
};

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

ExcludedAppRow::ExcludedAppRow(const QString& bundleID, Lookup lookup, QWidget* parent)
    : QWidget(parent), m_bundleID(bundleID), m_lookup(std::move(lookup)), m_iconView(new Icon(this)),
      m_name(new QLabel(this)), m_id(new QLabel(bundleID, this)), m_remove(new RemoveButton(this))
{
    m_name->setTextFormat(Qt::PlainText);
    m_id->setTextFormat(Qt::PlainText);
    m_name->setFont(Style::systemFont(13)); // 12.5 of the design, on whole pixels
    m_id->setFont(monospaced(10));

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(m_name);
    names->addWidget(m_id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 9, 16, 9);
    row->setSpacing(10);
    row->addWidget(m_iconView, 0, Qt::AlignVCenter);
    row->addLayout(names, 1);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    connect(m_remove, &QAbstractButton::clicked, this, &ExcludedAppRow::removeRequested);
    // Fills the name before the first paint, so the layout can measure the real text.
    lookUp();
    applyColours();
}

bool ExcludedAppRow::hasIcon() const
{
    return m_iconView->hasIcon();
}

void ExcludedAppRow::lookUp()
{
    const Shown shown = m_lookup(m_bundleID);
    if (m_name->text() != shown.name)
        m_name->setText(shown.name);
    m_iconView->setIcon(shown.icon);
}

void ExcludedAppRow::paintEvent(QPaintEvent*)
{
    // Before the name and icon are drawn over the row.
    lookUp();
}

void ExcludedAppRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label colours are stored on the labels and must be worked out again; the icon view and
    // the button read the palette whenever they paint.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void ExcludedAppRow::applyColours()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_name, Style::label(dark));
    Style::setTextColour(m_id, Style::tertiaryLabel(dark));
}

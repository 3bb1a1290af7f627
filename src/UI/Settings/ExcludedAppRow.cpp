/*
 * Builds one row of the excluded-applications list and keeps its colours in step with the palette.
 * The icon and the remove button read the palette at every paint, while the two labels keep the
 * colour they were given, so the row sets theirs again on each palette change. A click on the
 * button is only passed on as a signal; the row itself changes no settings and does not delete
 * itself.
 */
#include "UI/Settings/ExcludedAppRow.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Decides while painting between the given icon and the faint square. The size is fixed either
// way, so the names line up in rows with and without an icon.
class AppIcon : public QWidget {
public:
    AppIcon(const std::optional<QIcon>& icon, QWidget* parent) : QWidget(parent), m_icon(icon) { setFixedSize(20, 20); }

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

class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(Symbols::side(14), Symbols::side(14));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(palette());
        // The change of colour while the button is held down is the only sign of a press that is
        // painted.
        Symbols::paint(painter, rect(), QStringLiteral("xmark.circle.fill"), QFont::Normal,
                       isDown() ? Style::secondaryLabel(dark) : Style::tertiaryLabel(dark));
    }
};

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

ExcludedAppRow::ExcludedAppRow(const QString& bundleID, const QString& displayName, const std::optional<QIcon>& icon,
                               QWidget* parent)
    : QWidget(parent), m_bundleID(bundleID), m_hasIcon(icon.has_value()), m_iconView(new AppIcon(icon, this)),
      m_name(new QLabel(displayName, this)), m_id(new QLabel(bundleID, this)), m_remove(new RemoveButton(this))
{
    // Left to guess the format, QLabel could take a name or an ID with tags in it for rich text
    // and format it.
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
    // The names take all the spare width, which keeps the button at the far edge.
    row->addLayout(names, 1);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    connect(m_remove, &QAbstractButton::clicked, this, &ExcludedAppRow::removeRequested);
    // changeEvent() reports later changes only, so the first colours are set here.
    applyColours();
}

void ExcludedAppRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void ExcludedAppRow::applyColours()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_name, Style::label(dark));
    Style::setTextColour(m_id, Style::tertiaryLabel(dark));
}

/*
 * Shows one clip entry: a page chosen by its kind, above a strip with the source application,
 * date, kind and size. setItem() is the way in: it remembers the entry, lets showContent() fill
 * and raise one of four pages and showMeta() fill the strip, and hides the whole body when there
 * is no entry. The widgets are built once and reused, except the file lines, which are made anew
 * for each file entry. A language change refreshes just the strip, and a palette change the text
 * colours.
 */
#include "UI/Palette/PreviewPane.h"

#include "Core/Graphemes.h"
#include "Core/HistoryStore.h"
#include "Support/L10n.h"
#include "Support/LocalizedDates.h"
#include "Support/Placeholders.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/CapsuleLabel.h"
#include "UI/Controls/Hairline.h"
#include "UI/Controls/SlimScrollBar.h"
#include "UI/Controls/Style.h"
#include "UI/Palette/ClipKindStyle.h"
#include "UI/Palette/PaletteRow.h"

#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The thumbnail scaled to fit the space, nothing cropped, with rounded corners.
class ThumbnailView : public QWidget {
public:
    using QWidget::QWidget;
    void setImage(const QImage& image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A null image is the normal state for an entry without a thumbnail and leaves the page
        // blank.
        if (m_image.isNull() || width() < 1 || height() < 1)
            return;
        QSizeF size = m_image.size();
        // Scales up as well as down and keeps the proportions: a 100 × 50 image in a space of 300
        // × 400 is drawn at 300 × 150, at the top left.
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF(0, 0), size);
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipPath(rounded(target, 8));
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// A square of colour with a faint inner border.
class SwatchView : public QWidget {
public:
    SwatchView(int side, qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius)
    {
        setFixedSize(side, side);
    }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.fillPath(rounded(box, m_radius), m_colour);
        painter.setPen(QPen(Style::primary(isDark(palette()), 0.15), 0.5));
        // The outline is inset by half of its 0.5 pen so that its outer half is not cut off at the
        // widget's edge.
        painter.drawPath(rounded(box.adjusted(0.25, 0.25, -0.25, -0.25), m_radius - 0.25));
    }

private:
    qreal m_radius;
    QColor m_colour;
};

// One path of a file entry: the file's icon, its name and the whole path cut in the middle.
class FileLine : public QWidget {
public:
    FileLine(const QString& path, QWidget* parent) : QWidget(parent), m_path(path)
    {
        // One provider serves all file lines and is created with the first of them.
        static QFileIconProvider provider;
        m_icon = provider.icon(QFileInfo(path));
        // High enough for both lines of text and never lower than the 18 pixel icon: font heights
        // of 15 and 12 give 27.
        setFixedHeight(std::max(18, QFontMetrics(nameFont()).height() + QFontMetrics(pathFont()).height()));
        // The texts are painted, not held by labels, and may be cut, so assistive technology gets
        // the whole path here.
        setAccessibleName(path);
    }
    QString path() const { return m_path; }

protected:
    // The constructor measures with these fonts and paintEvent() draws with them; the fixed height
    // fits only while both use the same ones.
    static QFont nameFont() { return Style::systemFont(12); }
    static QFont pathFont() { return Style::systemFont(10); }

    void paintEvent(QPaintEvent*) override
    {
        const bool dark = isDark(palette());
        QPainter painter(this);
        const int mid = height() / 2;
        m_icon.paint(&painter, QRect(0, mid - 9, 18, 18));
        const int left = 18 + 6;
        // Never negative, even when the pane is narrower than the icon and its gap.
        const int width = std::max(0, this->width() - left);
        const QFontMetrics nameMetrics(nameFont());
        const QFontMetrics pathMetrics(pathFont());
        // Centres the two lines as one block on the icon's middle: at a height of 27 with lines of
        // 15 and 12, mid is 13 and top is 0.
        const int top = mid - (nameMetrics.height() + pathMetrics.height()) / 2;
        painter.setFont(nameFont());
        painter.setPen(Style::primary(dark));
        painter.drawText(
            QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(ClipItem::pathLine(ClipItem::lastPathComponent(m_path)), Qt::ElideRight, width));
        painter.setFont(pathFont());
        painter.setPen(Style::tertiaryLabel(dark));
        // Cutting the middle keeps the start of the path and the file name at its end readable;
        // the name above is cut at its end.
        painter.drawText(QRect(left, top + nameMetrics.height(), width, pathMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         pathMetrics.elidedText(ClipItem::pathLine(m_path), Qt::ElideMiddle, width));
    }

private:
    QString m_path;
    QIcon m_icon;
};

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* plainLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    // Application names and colour texts come from the entry and must be shown literally, not read
    // as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

// Members are initialised in the order the class declares them, so m_body, m_content, m_files and
// m_colour have to be declared before the widgets and the layout that take them as parents.
PreviewPane::PreviewPane(const PaletteSources& sources, QWidget* parent)
    : QWidget(parent), m_sources(sources), m_body(new QWidget(this)), m_content(new QStackedWidget(m_body)),
      m_text(new QPlainTextEdit(m_content)), m_image(new ThumbnailView(m_content)),
      m_filesArea(new QScrollArea(m_content)), m_files(new QWidget), m_filesLayout(new QVBoxLayout(m_files)),
      m_colour(new QWidget(m_content)), m_swatch(new SwatchView(96, 10, m_colour)),
      m_colourText(plainLabel(m_colour, Style::systemFont(13))), m_appIcon(new QLabel(m_body)),
      m_appName(plainLabel(m_body, Style::systemFont(11))), m_date(plainLabel(m_body, Style::systemFont(11))),
      m_badge(new CapsuleLabel(8, 6, m_body)), m_size(plainLabel(m_body, Style::systemFont(10)))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);

    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(0);
    body->addWidget(m_content, 1);

    // Clip text is data: the view never interprets it, and only lets it be selected.
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(Style::systemFont(12));
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SlimScrollBar::attach(m_text);
    m_text->viewport()->setAutoFillBackground(false);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(textPalette);
    // Drops the document's default margin so that the text lines up with the pane's own margin of
    // 12.
    m_text->document()->setDocumentMargin(0);
    m_content->addWidget(m_text);
    m_content->addWidget(m_image);

    m_filesLayout->setContentsMargins(0, 0, 0, 0);
    m_filesLayout->setSpacing(6);
    // Keeps a short list at the top. showContent() removes it with the old lines and adds it again
    // last.
    m_filesLayout->addStretch();
    // The scroll area becomes the owner of m_files, which was created without a parent.
    m_filesArea->setWidget(m_files);
    // Setting the widget makes it fill its background; the list lies on the pane's own backdrop.
    m_files->setAutoFillBackground(false);
    m_filesArea->setWidgetResizable(true);
    m_filesArea->setFrameShape(QFrame::NoFrame);
    m_filesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filesArea->viewport()->setAutoFillBackground(false);
    SlimScrollBar::attach(m_filesArea);
    m_content->addWidget(m_filesArea);

    auto* colour = new QVBoxLayout(m_colour);
    colour->setContentsMargins(0, 16, 0, 0);
    colour->setSpacing(10);
    colour->addWidget(m_swatch, 0, Qt::AlignHCenter);
    colour->addWidget(m_colourText, 0, Qt::AlignHCenter);
    colour->addStretch();
    m_content->addWidget(m_colour);

    auto* meta = new QVBoxLayout;
    meta->setContentsMargins(0, 0, 0, 0);
    meta->setSpacing(4);
    auto* line = new Hairline(Qt::Horizontal, m_body);
    meta->addWidget(line);
    meta->addSpacing(4);
    auto* source = new QHBoxLayout;
    source->setSpacing(6);
    m_appIcon->setFixedSize(14, 14);
    source->addWidget(m_appIcon);
    source->addWidget(m_appName);
    source->addStretch(1);
    // A gap that remains between the name and the date when the stretch has shrunk to nothing.
    source->addSpacing(4);
    source->addWidget(m_date);
    meta->addLayout(source);
    auto* kind = new QHBoxLayout;
    kind->setSpacing(6);
    m_badge->setFont(Style::systemFont(10, QFont::DemiBold));
    m_badge->setFixedHeight(16);
    kind->addWidget(m_badge);
    kind->addWidget(m_size);
    kind->addStretch(1);
    meta->addLayout(kind);
    body->addLayout(meta);

    // Nothing is shown until setItem() gets an entry.
    m_body->hide();
    // No palette change arrives for the palette the pane starts with, so the first colours are set
    // here.
    applyAppearance();
}

// Cuts after whole graphemes, so an emoji or a letter with its accents is not split. The sizes
// compared are in UTF-16 units; they differ only if something was cut off.
QString PreviewPane::previewText(const ClipItem& item)
{
    const QString text = item.inlineText();
    const QString shown = Graphemes::left(text, textLimit);
    // A text kept in its own file shows its inline part as it is; only a cut says so.
    if (shown.size() < text.size())
        return shown + QStringLiteral(" …");
    return shown;
}

QString PreviewPane::sizeInfo(const ClipItem& item) const
{
    switch (item.kind) {
    case ClipKind::image:
        // One dimension alone says nothing useful, so the text is empty unless both are known, as
        // in "1920 × 1080 px".
        if (item.pixelWidth && item.pixelHeight)
            return QString::number(*item.pixelWidth) + QStringLiteral(" × ") + QString::number(*item.pixelHeight) +
                   QStringLiteral(" px");
        return {};
    case ClipKind::file:
        return Placeholders::fill(m_sources.l10n.string(QStringLiteral("preview.files")),
                                  qint64(item.fileURLs ? item.fileURLs->size() : 0));
    // These three kinds share the character count below, which gives an empty text when it is
    // unknown.
    case ClipKind::text:
    case ClipKind::link:
    case ClipKind::color:
        break;
    }
    if (!item.charCount)
        return {};
    return Placeholders::fill(m_sources.l10n.string(QStringLiteral("preview.chars")), *item.charCount);
}

void PreviewPane::setItem(const std::optional<ClipItem>& item)
{
    // Typing mostly keeps the same first entry selected: its preview stays laid out as it is.
    if (item && item == m_item)
        return;
    // Stored before anything is shown; retranslate() and the comparison above rely on it.
    m_item = item;
    if (!m_item) {
        m_body->hide();
        // Lets go of the text and the picture, which may be large, instead of keeping them in
        // hidden widgets.
        m_text->clear();
        static_cast<ThumbnailView*>(m_image)->setImage(QImage());
        return;
    }
    showContent(*m_item);
    showMeta(*m_item);
    // Shown last, once the page and the strip both belong to the new entry.
    m_body->show();
}

// The content pages hold the entry's own data and no translated text, so they and their scroll
// position are left alone.
void PreviewPane::retranslate()
{
    if (m_item)
        showMeta(*m_item);
}

void PreviewPane::showContent(const ClipItem& item)
{
    switch (item.kind) {
    case ClipKind::text:
    case ClipKind::link:
        m_text->setPlainText(previewText(item));
        m_content->setCurrentWidget(m_text);
        return;
    case ClipKind::image: {
        // Comes from the store and may be missing; the null image then clears the picture of the
        // entry before.
        const std::optional<QImage> thumb = m_sources.store.thumbnail(item);
        static_cast<ThumbnailView*>(m_image)->setImage(thumb.value_or(QImage()));
        m_content->setCurrentWidget(m_image);
        return;
    }
    case ClipKind::file: {
        // Empties the layout from the front. A layout item does not own its widget, so both are
        // deleted; for the stretch widget() is null and deleting that does nothing.
        while (QLayoutItem* child = m_filesLayout->takeAt(0)) {
            delete child->widget();
            delete child;
        }
        for (const QString& path : item.fileURLs.value_or(QStringList()))
            m_filesLayout->addWidget(new FileLine(path, m_files));
        m_filesLayout->addStretch();
        m_content->setCurrentWidget(m_filesArea);
        return;
    }
    case ClipKind::color:
        // Uses the same conversion as the list's rows, so the swatch and the thumbnail agree,
        // including the grey for unreadable text.
        static_cast<SwatchView*>(m_swatch)->setColour(PaletteRow::swatchColour(item.colorHex));
        // Set here rather than when built: the monospaced face is loaded only once a colour is shown.
        if (const QFont font = monospaced(13); m_colourText->font() != font)
            m_colourText->setFont(font);
        m_colourText->setText(item.colorHex.value_or(QString()));
        m_content->setCurrentWidget(m_colour);
        return;
    }
}

// Called for a new entry and again on a language change, so it sets every field, also those that
// turn empty, and nothing of the previous entry remains.
void PreviewPane::showMeta(const ClipItem& item)
{
    const std::optional<QIcon> icon = m_sources.icons.icon(item.sourceAppBundleID);
    // A hidden icon gives up its place in the layout, and the name moves to the left edge.
    m_appIcon->setVisible(icon.has_value());
    if (icon)
        m_appIcon->setPixmap(icon->pixmap(QSize(14, 14), devicePixelRatioF()));
    m_appName->setText(item.sourceAppName.value_or(QStringLiteral("—")));
    m_date->setText(m_sources.dates.mediumDateTime(item.createdAt));

    const QColor tint = ClipKindStyle::tint(item.kind);
    m_badge->setText(m_sources.l10n.string(QStringLiteral("filter.") + toString(item.kind)));
    Style::setTextColour(m_badge, tint);
    QColor fill = tint;
    fill.setAlphaF(0.14f);
    // The badge's background is its text colour at 14 % opacity, so both follow the kind.
    m_badge->setFill(fill);
    m_size->setText(sizeInfo(item));
}

void PreviewPane::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyAppearance();
    QWidget::changeEvent(event);
}

// The badge is not set here because its colour depends on the kind and comes from showMeta(). The
// swatch's border and the file lines read the palette whenever they paint.
void PreviewPane::applyAppearance()
{
    const bool dark = isDark(palette());
    Style::setTextColour(m_text, Style::primary(dark));
    Style::setTextColour(m_colourText, Style::primary(dark));
    Style::setTextColour(m_appName, Style::secondaryLabel(dark));
    Style::setTextColour(m_date, Style::tertiaryLabel(dark));
    Style::setTextColour(m_size, Style::tertiaryLabel(dark));
}

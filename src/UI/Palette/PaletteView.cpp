/*
 * Builds the palette's widgets once in the constructor and afterwards refreshes them from the
 * model, the store, the language and the settings. Input runs the other way: typing, chip clicks
 * and row presses write the query, filter or selection to the model, and its signals then call the
 * update methods. The build methods have to run before the first refresh, because the update
 * methods use the widget pointers unchecked. Chips and hints are matched to their tables by
 * position. Focusing the search field is delayed work that can still be pending when the view goes
 * away, so the destructor cancels it.
 */
#include "UI/Palette/PaletteView.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Support/AppLanguage.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/LocalizedDates.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Controls/Appearance.h"
#include "UI/Controls/BottomRoundedShape.h"
#include "UI/Controls/CapsuleLabel.h"
#include "UI/Controls/Hairline.h"
#include "UI/Controls/SlimScrollBar.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"
#include "UI/Controls/VisualEffectView.h"
#include "UI/Controls/WindowOutline.h"
#include "UI/Palette/ClipKindStyle.h"
#include "UI/Palette/PaletteChip.h"
#include "UI/Palette/PaletteEmptyState.h"
#include "UI/Palette/PaletteListModel.h"
#include "UI/Palette/PaletteRowDelegate.h"
#include "UI/Palette/PreviewPane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The normal margin and spacing of the hints row; updateHints() shrinks them towards the two
// minimums when the texts need more room.
constexpr int kHintsMargin = 14;
constexpr int kHintsSpacing = 14;
constexpr int kHintPairSpacing = 4;
constexpr int kHintsMinSpacing = 6;
constexpr int kHintsMinMargin = 6;

// The hints in order: keys, label key with copying off, label key with copying on.
struct Hint {
    // UTF-16 literals keep the table constexpr; updateHints() turns them into strings when it
    // fills the labels.
    const char16_t* keys;
    const char16_t* paste;
    const char16_t* copy;
};
// buildHintsRow() makes one pair of labels per entry and updateHints() fills them by the same
// index, so the order here is the order on screen. With copying on, ↩ and ⌘↩ trade their labels;
// the other hints read the same in both columns.
constexpr Hint kHints[] = {
    {u"↩", u"hint.paste", u"hint.copy"},     {u"⌥↩", u"hint.plain", u"hint.plain"},
    {u"⌘↩", u"hint.copy", u"hint.paste"},    {u"⌘P", u"hint.pin", u"hint.pin"},
    {u"⌘⌫", u"hint.delete", u"hint.delete"}, {u"⇥", u"hint.filter", u"hint.filter"},
};

// Gives the text key of a filter's chip. A kind uses "filter." plus its name, the key the
// preview's badge uses too, so both show the same word.
QString labelKey(const PaletteModel::Filter& filter)
{
    switch (filter.which()) {
    case PaletteModel::Filter::Case::all:
        return QStringLiteral("filter.all");
    case PaletteModel::Filter::Case::pinned:
        return QStringLiteral("filter.pinned");
    case PaletteModel::Filter::Case::kind:
        break;
    }
    // Reached for a kind filter alone; the other two cases have returned, so clipKind() is not
    // dereferenced for a filter without a kind.
    return QStringLiteral("filter.") + toString(*filter.clipKind());
}

QString chipSymbol(const PaletteModel::Filter& filter)
{
    switch (filter.which()) {
    case PaletteModel::Filter::Case::all:
        return {};
    case PaletteModel::Filter::Case::pinned:
        return QStringLiteral("pin.fill");
    case PaletteModel::Filter::Case::kind:
        break;
    }
    return ClipKindStyle::symbol(*filter.clipKind());
}

// The palette's border, drawn over everything else inside the outline's edge.
class Border : public QWidget {
public:
    // The border covers the whole view and lies on top, so it must let mouse events through or no
    // row, chip or field below would get a click.
    explicit Border(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Style::primary(isDark(palette()), 0.12), 0.5));
        painter.setBrush(Qt::NoBrush);
        // A pen of 0.5 is centred on its path, so an inset of 0.25 keeps the full stroke inside
        // the widget. The radius shrinks by the same amount, 14 to 13.75, to stay parallel to the
        // outline.
        const QRectF inside = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        painter.drawRoundedRect(inside, PaletteView::cornerRadius - 0.25, PaletteView::cornerRadius - 0.25);
    }
};

// The rows keep a margin from the list's edges, inside which the scroll indicator lies too.
class PaddedListView : public QListView {
public:
    // A subclass is needed because setViewportMargins() is protected in Qt's scroll area.
    PaddedListView(int padding, QWidget* parent) : QListView(parent)
    {
        setViewportMargins(padding, padding, padding, padding);
    }
};

QLabel* plainLabel(QWidget* parent, const QFont& font, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel would guess from the text whether it is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

// The function's static is built once, on the first call, and lives until the program ends, so
// views can keep the reference.
const LocalizedDates& PaletteView::sharedDates()
{
    static const LocalizedDates dates(L10n::shared());
    return dates;
}

PaletteView::PaletteView(PaletteModel& model, L10n& l10n, AppSettings& settings, HistoryStore& store,
                         Scheduler& scheduler, QWidget* parent)
    : PaletteView(model, l10n, settings, store, scheduler, AppIconCache::shared(), sharedDates(), parent)
{
}

// The view and m_sources hold references to everything passed in, so all of it has to outlive the
// view.
PaletteView::PaletteView(PaletteModel& model, L10n& l10n, AppSettings& settings, HistoryStore& store,
                         Scheduler& scheduler, AppIconCache& icons, const LocalizedDates& dates, QWidget* parent)
    : QWidget(parent), m_model(model), m_l10n(l10n), m_settings(settings), m_store(store),
      m_scheduler(scheduler), m_sources{store, l10n, icons, dates}
{
    // The fixed width is what lets updateHints() fit the hints against panelWidth without
    // measuring the row.
    setFixedSize(panelWidth, panelHeight);
    setAttribute(Qt::WA_TranslucentBackground);

    // The backdrop is in no layout; resizeEvent() gives it the size of the view.
    m_backdrop =
        new VisualEffectView(VisualEffectView::Material::popover, VisualEffectView::BlendingMode::behindWindow, this);
    // The same shape and radii as in clipWindow(), so the backdrop's edge and the window's cut
    // follow one line.
    m_backdrop->setShape([](const QRectF& bounds) {
        return BottomRoundedShape{cornerRadius, cornerRadius}.path(bounds);
    });
    m_backdrop->lower();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildSearchRow());
    stack->addWidget(new Hairline(Qt::Horizontal, this));
    stack->addWidget(buildChipsRow());
    stack->addWidget(new Hairline(Qt::Horizontal, this));
    // The stretch gives the content all the height the other rows leave over.
    stack->addWidget(buildContent(), 1);
    stack->addWidget(new Hairline(Qt::Horizontal, this));
    stack->addWidget(buildHintsRow());
    // Made after the other children so that it lies above them; like the backdrop it is sized in
    // resizeEvent().
    m_border = new Border(this);

    // Typed text comes back here through the model. Setting it again would move the cursor to the
    // end and drop the undo history, so the field is touched only when the model holds a different
    // query.
    connect(&m_model, &PaletteModel::queryChanged, this, [this] {
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
    });
    connect(&m_model, &PaletteModel::filterChanged, this, &PaletteView::updateChips);
    connect(&m_model, &PaletteModel::visibleChanged, this, [this] {
        updateChips();
        updateContent();
        updatePreview();
    });
    // The delegate draws the selection from the model, and the list view has no selection of its
    // own that would make it repaint.
    connect(&m_model, &PaletteModel::selectedIDChanged, this, [this] {
        updatePreview();
        m_list->viewport()->update();
        scrollToSelection();
    });
    // Rows work out their age texts from the model's now while painting, so a repaint is enough to
    // refresh them.
    connect(&m_model, &PaletteModel::nowChanged, this, [this] { m_list->viewport()->update(); });
    // A new focus request is a new opening. It shows the selected row even when the selection stayed while
    // the list moved under it (the last pick, moved to the top, is the first entry again).
    connect(&m_model, &PaletteModel::focusRequestIDChanged, this, [this] {
        requestFocus();
        scrollToSelection();
    });
    // The count of the "all" chip and the choice between the two empty states read the store
    // itself, so a change there matters even if the visible entries stay the same.
    connect(&m_store, &HistoryStore::itemsChanged, this, [this] {
        updateChips();
        updateContent();
    });
    connect(&m_l10n, &L10n::languageChanged, this, &PaletteView::retranslate);
    connect(&m_settings, &AppSettings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("copyInsteadOfPaste"))
            updateHints();
    });

    // The signals report later changes only, so the starting state is pulled in once by hand.
    // setText() does not emit textEdited, so this does not write to the model.
    m_search->setText(m_model.query());
    retranslate();
    updateContent();
    updatePreview();
    applyAppearance();
}

PaletteView::~PaletteView()
{
    // The pending task captured this view and would run on a destroyed object. The id is empty
    // once the task has run.
    if (m_focusWork)
        m_scheduler.cancel(*m_focusWork);
}

// Leaves the magnifier without a picture and the field without a placeholder; applyAppearance()
// and retranslate() supply them.
QWidget* PaletteView::buildSearchRow()
{
    auto* row = new QWidget(this);
    row->setFixedHeight(46);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(10);

    m_magnifier = new QLabel(row);
    layout->addWidget(m_magnifier);

    m_search = new QLineEdit(row);
    m_search->setFrame(false);
    m_search->setFont(Style::systemFont(16));
    // Turns off the focus ring macOS would draw around the frameless field.
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // textEdited is emitted for the user's edits and not for setText(), which keeps a query set by
    // the model from looping back.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setQuery(text); });
    layout->addWidget(m_search, 1);

    m_escape = new CapsuleLabel(4, 5, row);
    m_escape->setFont(Style::systemFont(10));
    m_escape->setText(QStringLiteral("esc"));
    m_escape->setFixedHeight(18);
    m_escape->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_escape);
    return row;
}

// Adds the chips in the order of Filter::cycle(). retranslate() and updateChips() walk that list
// again and use its index on m_chips, so order and length must stay the same.
QWidget* PaletteView::buildChipsRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(5);
    for (const PaletteModel::Filter& filter : PaletteModel::Filter::cycle()) {
        auto* chip = new PaletteChip(chipSymbol(filter), row);
        // The lambda keeps its own copy of the filter. The click changes the model alone; the
        // chip's selected look follows from filterChanged through updateChips().
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { m_model.setFilter(filter); });
        m_chips.append(chip);
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return row;
}

// Builds two pages: the empty state at index 0 and the list with the preview at index 1.
// updateContent() picks the second by its index, so the order of the addWidget() calls counts.
QWidget* PaletteView::buildContent()
{
    m_contentStack = new QStackedWidget(this);
    m_empty = new PaletteEmptyState(m_contentStack);
    m_contentStack->addWidget(m_empty);

    auto* split = new QWidget(m_contentStack);
    auto* layout = new QHBoxLayout(split);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new PaddedListView(6, split);
    // A view does not take ownership of its model or delegate; naming the list as their parent is
    // what frees them with it.
    m_listModel = new PaletteListModel(m_model, m_list);
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new PaletteRowDelegate(m_model, m_sources, m_list));
    // Every row has the same height, so the list lays out a long history without measuring each row and
    // paints only the rows in view.
    m_list->setUniformItemSizes(true);
    // The selection lives in the palette model, and a second one in the view could disagree with
    // it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A press on a row must not take the focus from the search field, so typing can go on.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    // A transparent base and an unfilled viewport let the backdrop show through between the rows.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(listPalette);
    m_list->setFixedWidth(listWidth);
    SlimScrollBar::attach(m_list);
    // Selects on the press, without waiting for the release. The bound keeps at() inside the
    // model's entries should the view's row lie past their end.
    connect(m_list, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (index.row() < m_model.visible().size())
            m_model.setSelectedID(m_model.visible().at(index.row()).id);
    });
    // The view's own double-click signal depends on its press bookkeeping, which a selection change on the
    // press can reset; the double click itself is what counts.
    m_list->viewport()->installEventFilter(this);
    layout->addWidget(m_list);
    layout->addWidget(new Hairline(Qt::Vertical, split));

    m_preview = new PreviewPane(m_sources, split);
    layout->addWidget(m_preview, 1);
    m_contentStack->addWidget(split);
    return m_contentStack;
}

// The labels start empty. The layout is kept in m_hintsLayout because updateHints() changes its
// spacing and margins to suit the texts.
QWidget* PaletteView::buildHintsRow()
{
    auto* row = new QWidget(this);
    row->setFixedHeight(28);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kHintsMargin, 0, kHintsMargin, 0);
    layout->setSpacing(kHintsSpacing);
    m_hintsLayout = layout;
    for (qsizetype i = 0; i < qsizetype(std::size(kHints)); ++i) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(kHintPairSpacing);
        QLabel* keys = plainLabel(row, Style::systemFont(10, QFont::DemiBold));
        QLabel* label = plainLabel(row, Style::systemFont(10));
        pair->addWidget(keys);
        pair->addWidget(label);
        layout->addLayout(pair);
        m_hints.append(std::make_pair(keys, label));
    }
    layout->addStretch(1);
    return row;
}

// Answers from the page in front, so it is true both for an empty history and for a search without
// results.
bool PaletteView::showsEmptyState() const
{
    return m_contentStack->currentWidget() == m_empty;
}

// Reads the labels back, so the texts are those on screen, in the current language and key
// notation.
QList<std::pair<QString, QString>> PaletteView::hints() const
{
    QList<std::pair<QString, QString>> out;
    for (const auto& [keys, label] : m_hints)
        out.append(std::make_pair(keys->text(), label->text()));
    return out;
}

// Sets every text that depends on the language. The rows keep no text of their own, so the list
// just repaints; the hints are laid out anew because their widths change.
void PaletteView::retranslate()
{
    m_search->setPlaceholderText(m_l10n.string(QStringLiteral("palette.searchPlaceholder")));
    const QList<PaletteModel::Filter>& filters = PaletteModel::Filter::cycle();
    for (qsizetype i = 0; i < filters.size(); ++i)
        m_chips.at(i)->setLabel(m_l10n.string(labelKey(filters.at(i))));
    updateChips();
    updateContent();
    updateHints();
    m_preview->retranslate();
    m_list->viewport()->update();
}

void PaletteView::updateChips()
{
    const QList<PaletteModel::Filter>& filters = PaletteModel::Filter::cycle();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const PaletteModel::Filter& filter = filters.at(i);
        PaletteChip* chip = m_chips.at(i);
        // "All" counts the whole history straight from the store; the other chips ask the model.
        chip->setCount(filter.which() == PaletteModel::Filter::Case::all ? int(m_store.items().size())
                                                                         : m_model.count(filter));
        chip->setSelected(m_model.filter() == filter);
    }
}

// An empty store also leaves nothing visible, so it is tested first. With 0 entries stored the
// palette shows its welcome texts; with 12 stored and none matching it says that there are no
// results.
void PaletteView::updateContent()
{
    if (m_store.items().isEmpty()) {
        m_empty->setContent(QStringLiteral("doc.on.clipboard"), m_l10n.string(QStringLiteral("palette.emptyTitle")),
                            KeyNames::string(m_l10n, QStringLiteral("palette.emptyBody")));
        m_contentStack->setCurrentWidget(m_empty);
    } else if (m_model.visible().isEmpty()) {
        m_empty->setContent(QStringLiteral("magnifyingglass"), m_l10n.string(QStringLiteral("palette.noResults")),
                            KeyNames::string(m_l10n, QStringLiteral("palette.noResultsBody")));
        m_contentStack->setCurrentWidget(m_empty);
    } else {
        m_contentStack->setCurrentIndex(1);
    }
}

void PaletteView::updateHints()
{
    const bool copying = m_settings.copyInsteadOfPaste();
    for (qsizetype i = 0; i < m_hints.size(); ++i) {
        const Hint& hint = kHints[i];
        m_hints.at(i).first->setText(KeyNames::native(QString::fromUtf16(hint.keys), m_l10n.language()));
        m_hints.at(i).second->setText(m_l10n.string(QString::fromUtf16(copying ? hint.copy : hint.paste)));
    }
    // Key names written out ("Strg+Rücktaste") are wider than the glyphs the row was laid out for: give up
    // space between the hints, then at the row's ends, before any hint is cut.
    int natural = 0;
    // Uses size hints because they follow the new texts at once, while the labels' actual widths
    // change only with the next layout pass.
    for (const auto& [keys, label] : std::as_const(m_hints))
        natural += keys->sizeHint().width() + kHintPairSpacing + label->sizeHint().width();
    // Six hints have five gaps. The division below needs at least two hints.
    const int gaps = int(m_hints.size()) - 1;
    // Texts 560 wide leave 92 for five gaps, 18 each, cut to the normal 14. At 600 the spacing is
    // 10 and the margin stays 14. At 630 the share is 4, raised to the minimum of 6, and the
    // margin drops to (680 - 630 - 30) / 2 = 10.
    const int spacing = std::clamp((panelWidth - 2 * kHintsMargin - natural) / gaps, kHintsMinSpacing, kHintsSpacing);
    const int margin = std::clamp((panelWidth - natural - gaps * spacing) / 2, kHintsMinMargin, kHintsMargin);
    m_hintsLayout->setSpacing(spacing);
    m_hintsLayout->setContentsMargins(margin, 0, margin, 0);
}

void PaletteView::updatePreview()
{
    // Cheap to call on each change of the list, since setItem() returns early for an entry equal
    // to the one shown.
    m_preview->setItem(m_model.selectedItem());
}

void PaletteView::scrollToSelection()
{
    if (!m_model.selectedID())
        return;
    // The selected entry may have no row in the list, and then the index is invalid and the list
    // stays where it is. EnsureVisible does not move a row that is already in full view.
    const QModelIndex index = m_listModel->indexOf(*m_model.selectedID());
    if (index.isValid())
        m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// A new request replaces the one still waiting, so at most one task is pending and the delay
// starts over.
void PaletteView::requestFocus()
{
    if (m_focusWork)
        m_scheduler.cancel(*m_focusWork);
    m_focusWork = m_scheduler.after(focusDelayMs, [this] {
        // Cleared first, so that neither a later request nor the destructor cancels a task that
        // has already run.
        m_focusWork.reset();
        // With this reason the field keeps its cursor and selection; a Tab reason would make
        // QLineEdit select all its text.
        m_search->setFocus(Qt::OtherFocusReason);
    });
}

bool PaletteView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && index.row() < m_model.visible().size()) {
            // A copy, because the selection change and the receivers of the signal may alter the
            // model's list while the entry is still in use.
            const ClipItem item = m_model.visible().at(index.row());
            m_model.setSelectedID(item.id);
            emit confirmRequested(item);
            // Consumed, so the view does not handle the same double click again. One beside the
            // rows or with another button goes on to the view.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The first showing asks for the focus itself; later openings do so through the model's
// focusRequestID.
void PaletteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    clipWindow();
    if (!m_shownOnce) {
        m_shownOnce = true;
        requestFocus();
    }
}

void PaletteView::changeEvent(QEvent* event)
{
    // applyAppearance() sets palettes on child widgets and not on this one, so it does not bring
    // this event back.
    if (event->type() == QEvent::PaletteChange)
        applyAppearance();
    QWidget::changeEvent(event);
}

// Places the two children that no layout handles. The constructor fixes the size before they
// exist, but Qt holds back the resize event of a hidden widget until it is shown, so both pointers
// are set here.
void PaletteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    m_border->setGeometry(rect());
    m_border->raise();
    clipWindow();
}

void PaletteView::clipWindow()
{
    WindowOutline::cut(*this, BottomRoundedShape{cornerRadius, cornerRadius}.path(QRectF(rect())));
}

// Chooses the colours for light or dark. The preview is left out because it answers its own
// palette change.
void PaletteView::applyAppearance()
{
    const bool dark = isDark(palette());
    // The symbol's colour is part of the pixmap, so it has to be rendered again for each
    // appearance.
    m_magnifier->setPixmap(Symbols::pixmap(QStringLiteral("magnifyingglass"), 15, QFont::Medium,
                                           Style::secondaryLabel(dark), devicePixelRatioF()));
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::Text, Style::primary(dark));
    searchPalette.setColor(QPalette::PlaceholderText, Style::tertiaryLabel(dark));
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(searchPalette);
    Style::setTextColour(m_escape, Style::tertiaryLabel(dark));
    m_escape->setFill(Style::primary(dark, 0.05));
    for (const auto& [keys, label] : std::as_const(m_hints)) {
        Style::setTextColour(keys, Style::secondaryLabel(dark));
        Style::setTextColour(label, Style::tertiaryLabel(dark));
    }
}

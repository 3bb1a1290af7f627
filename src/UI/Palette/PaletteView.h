#pragma once

#include "Core/ClipItem.h"
#include "Platform/Scheduler.h"
#include "UI/Palette/PaletteModel.h"
#include "UI/Palette/PaletteSources.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppIconCache;
class AppSettings;
class CapsuleLabel;
class LocalizedDates;
class HistoryStore;
class L10n;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class PaletteChip;
class PaletteEmptyState;
class QHBoxLayout;
class PaletteListModel;
class PreviewPane;
class VisualEffectView;

// The content of the palette panel, 680 × 440: the search row, the filter chips, the list beside the
// preview of the selected entry, and the key hints, on a translucent rounded backdrop. It shows the
// palette model and writes only its query, filter and selection; it handles no keys of its own.
class PaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 680;
    static constexpr int panelHeight = 440;
    static constexpr int listWidth = 335;
    static constexpr qreal cornerRadius = 14;
    static constexpr int focusDelayMs = 50;

    // The search field takes the focus a moment after each request, on scheduler.
    PaletteView(PaletteModel& model, L10n& l10n, AppSettings& settings, HistoryStore& store, Scheduler& scheduler,
                AppIconCache& icons, const LocalizedDates& dates, QWidget* parent = nullptr);
    // With the run's application icons and date texts.
    PaletteView(PaletteModel& model, L10n& l10n, AppSettings& settings, HistoryStore& store, Scheduler& scheduler,
                QWidget* parent = nullptr);
    ~PaletteView() override;

    // The date texts of the palette, made on first use in the interface language of that moment.
    static const LocalizedDates& sharedDates();

    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    PreviewPane* preview() const { return m_preview; }
    // Whether the content area shows an empty state instead of the list and preview.
    bool showsEmptyState() const;
    PaletteEmptyState* emptyState() const { return m_empty; }
    // The chips in the order of PaletteModel::Filter::cycle().
    const QList<PaletteChip*>& chips() const { return m_chips; }
    // The six hints' key glyphs and labels, in order.
    QList<std::pair<QString, QString>> hints() const;

signals:
    // A double click on a row: the entry is to be confirmed with the stored choices, no overrides.
    void confirmRequested(const ClipItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSearchRow();
    QWidget* buildChipsRow();
    QWidget* buildContent();
    QWidget* buildHintsRow();

    void retranslate();
    void updateChips();
    void updateContent();
    void updateHints();
    void updatePreview();
    void scrollToSelection();
    void requestFocus();
    void applyAppearance();
    void clipWindow();

    PaletteModel& m_model;
    L10n& m_l10n;
    AppSettings& m_settings;
    HistoryStore& m_store;
    Scheduler& m_scheduler;
    PaletteSources m_sources;
    bool m_shownOnce = false;
    std::optional<Scheduler::TaskID> m_focusWork;

    VisualEffectView* m_backdrop = nullptr;
    QWidget* m_border = nullptr;
    QLabel* m_magnifier = nullptr;
    QLineEdit* m_search = nullptr;
    CapsuleLabel* m_escape = nullptr;
    QList<PaletteChip*> m_chips;
    QStackedWidget* m_contentStack = nullptr;
    PaletteEmptyState* m_empty = nullptr;
    QListView* m_list = nullptr;
    PaletteListModel* m_listModel = nullptr;
    PreviewPane* m_preview = nullptr;
    QHBoxLayout* m_hintsLayout = nullptr;
    QList<std::pair<QLabel*, QLabel*>> m_hints;
};

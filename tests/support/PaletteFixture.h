/*
 * Supplies palette tests with clip entries of several kinds and with the objects a palette is
 * built from. A test makes entries with the helpers, passes them to openWith(), which writes them
 * to disk before opening the store, and then works with the model or hands sources() to a view.
 * Entry ages are counted back from the fixture's clock, so they do not depend on the real time.
 */
#pragma once

#include "Platform/UserDefaults.h"
#include "Support/FrameworkLanguage.h"
#include "Support/L10n.h"
#include "Support/LocalizedDates.h"
#include "UI/Controls/AppIconCache.h"
#include "UI/Palette/PaletteModel.h"
#include "UI/Palette/PaletteSources.h"
#include "support/HistoryFixture.h"

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <memory>

// A history store, localizer, icon cache and palette model for the palette's views. One application is
// "installed": "org.example.Editor", whose icon is a solid green square.
class PaletteFixture : public HistoryFixture {
protected:
    static inline const QString editorID = QStringLiteral("org.example.Editor");
    static QColor editorGreen() { return QColor(0, 200, 0); }

    // The language code is static state that outlives the fixture, so it is cleared here to keep
    // one test's choice from reaching the next.
    void TearDown() override
    {
        model.reset();
        FrameworkLanguage::setCode(std::nullopt);
    }

    // Writes the entries as the history, opens the store and makes the model over it.
    void openWith(const QList<ClipItem>& items)
    {
        // The previous model was built over the store, so it goes before the history is rewritten
        // and opened.
        model.reset();
        writeHistory(items);
        open();
        model = std::make_unique<PaletteModel>(*store, clock);
    }

    PaletteSources sources() { return PaletteSources{*store, l10n, icons, dates}; }

    // The age is in seconds: 60 dates the entry one minute before the clock's current time. Kind,
    // count and hash are set here because entry() is not told the kind.
    ClipItem entryOf(ClipKind kind, const QString& text, int age = 0, bool pinned = false) const
    {
        ClipItem item = entry(text, pinned, clock.now().addSecs(-age));
        item.kind = kind;
        item.charCount = text.size();
        item.contentHash = ClipItem::hash(kind, text, std::nullopt, std::nullopt);
        return item;
    }
    // Without a hex value the text is empty but colorHex stays unset, which gives a colour entry
    // that lacks its colour.
    ClipItem colourEntry(const std::optional<QString>& hex) const
    {
        ClipItem item = entryOf(ClipKind::color, hex.value_or(QString()));
        item.colorHex = hex;
        return item;
    }
    ClipItem fileEntry(const QStringList& paths) const
    {
        // The paths, one per line, also serve as the text, so the content hash differs when the
        // paths do.
        ClipItem item = entryOf(ClipKind::file, paths.join(QLatin1Char('\n')));
        item.fileURLs = paths;
        return item;
    }
    // An image entry whose thumbnail, when given a colour, is a solid 320 × 200 image of it.
    ClipItem imageEntry(std::optional<QColor> thumbnail, int width = 1920, int height = 1200) const
    {
        // entryOf() fills in an empty text and a count of 0; an image has neither, so both are
        // unset again.
        ClipItem item = entryOf(ClipKind::image, QString());
        item.text.reset();
        item.charCount.reset();
        item.hasImage = true;
        item.pixelWidth = width;
        item.pixelHeight = height;
        // The id stands in for the picture's bytes, so image entries with different ids get
        // different hashes even when they look alike.
        item.contentHash = ClipItem::hash(ClipKind::image, std::nullopt, item.id.toByteArray(), std::nullopt);
        if (thumbnail) {
            QImage image(320, 200, QImage::Format_ARGB32);
            image.fill(*thumbnail);
            // The thumbnail is found by the entry's id, not by a stored path. Its size stays the
            // same whatever width and height the entry claims.
            QDir().mkpath(historyDir() + QStringLiteral("/thumbs"));
            image.save(historyDir() + QStringLiteral("/thumbs/") + ClipItem::idString(item.id) +
                       QStringLiteral(".png"));
        }
        return item;
    }

    // Where reference pictures go, for a person to look at.
    static QString screenshotPath(const QString& name)
    {
        const QString dir = QStringLiteral(TOVANELLE_BINARY_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    // Declaration order matters from here on: l10n is constructed from defaults, and dates from
    // l10n.
    UserDefaults defaults{m_dir.filePath(QStringLiteral("l10n-defaults.json"))};
    // A fixed language list keeps the results independent of the machine's locale.
    L10n l10n{defaults, [] { return QStringList{QStringLiteral("en")}; }};
    // Counts each call of the lookup below, misses included, so a test can tell whether the cache
    // asked again.
    int iconLookups = 0;
    AppIconCache icons{[this](const QString& id) -> std::optional<QIcon> {
        ++iconLookups;
        if (id != editorID)
            return std::nullopt;
        QPixmap pixmap(32, 32);
        pixmap.fill(editorGreen());
        return QIcon(pixmap);
    }};
    LocalizedDates dates{l10n, QByteArrayLiteral("UTC")};
    std::unique_ptr<PaletteModel> model;
};

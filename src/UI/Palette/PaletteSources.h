#pragma once

class AppIconCache;
class LocalizedDates;
class HistoryStore;
class L10n;

// What the palette's rows and preview read besides the entry itself: thumbnails, texts, application
// icons and date texts.
struct PaletteSources {
    HistoryStore& store;
    const L10n& l10n;
    AppIconCache& icons;
    const LocalizedDates& dates;
};

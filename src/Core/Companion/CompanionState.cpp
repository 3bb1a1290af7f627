/*
 * Turns history entries into the message the companion shows. The caller picks entries with
 * recentEntries and hands them to message, which builds one WidgetItem for each and draws its
 * labels from text and its ages from ages. takeHostLanguage switches both to the language the
 * companion names, so its result tells the caller to send again. The picked entries are pointers
 * into the caller's list: use them before that list changes.
 */
#include "Core/Companion/CompanionState.h"

#include "Core/Graphemes.h"
#include "Core/HistoryStore.h"
#include "Support/DateFormatting.h"
#include "Support/L10n.h"
#include "Support/LocalizationTables.h"

#include <QLocale>

namespace {

// The range takes in line feed, vertical tab, form feed and carriage return; the others are next
// line and the Unicode line and paragraph separators.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

CompanionState::CompanionState(const L10n& l10n, QString appID) : m_l10n(l10n), m_appID(std::move(appID)) {}

// Defined here because destroying m_ages needs the complete DateFormatting, which the header only
// forward-declares.
CompanionState::~CompanionState() = default;

QList<const ClipItem*> CompanionState::recentEntries(const QList<ClipItem>& items)
{
    QList<const ClipItem*> recent;
    for (const ClipItem& item : items) {
        // An image counts even without text, so this test must look at hasImage first.
        if (!item.hasImage && (!item.text || item.text->isEmpty()))
            continue;
        recent.append(&item);
        if (recent.size() == kRecentCount)
            break;
    }
    return recent;
}

QList<QUuid> CompanionState::ids(const QList<const ClipItem*>& entries)
{
    QList<QUuid> out;
    out.reserve(entries.size());
    for (const ClipItem* entry : entries)
        out.append(entry->id);
    return out;
}

QString CompanionState::textTitle(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].isSpace())
        ++start;
    while (end > start && text[end - 1].isSpace())
        --end;
    // Trimming came first, so leading blank lines cannot leave the title empty: "\n\n one\ntwo"
    // starts at "one" and ends before the break after it.
    for (qsizetype i = start; i < end; ++i) {
        if (isNewline(text[i])) {
            end = i;
            break;
        }
    }
    return Graphemes::left(text.sliced(start, end - start), kTitleLength);
}

bool CompanionState::takeHostLanguage(const std::optional<QString>& code)
{
    const std::optional<AppLanguage> language = code ? AppLanguages::fromString(*code) : std::nullopt;
    // An absent code and an unknown one both end here. Texts go back to the interface language,
    // and true is returned only if there was a language to drop.
    if (!language) {
        // The ages keep the last language named.
        if (!m_hostLanguage)
            return false;
        m_hostLanguage.reset();
        return true;
    }
    if (language == m_hostLanguage)
        return false;
    m_hostLanguage = language;
    m_ages = std::make_unique<DateFormatting>(AppLanguages::toString(*language));
    return true;
}

QString CompanionState::text(const QString& key) const
{
    if (m_hostLanguage) {
        const LocalizationTables::Table& table = LocalizationTables::table(*m_hostLanguage);
        const auto found = table.constFind(key);
        if (found != table.constEnd())
            return *found;
    }
    // Reached also when the companion's table lacks the key, so a missing translation shows in the
    // interface language.
    return m_l10n.string(key);
}

const DateFormatting& CompanionState::ages() const
{
    // Built on first use, hence mutable; once takeHostLanguage has set a formatter, the system
    // locale is no longer consulted.
    if (!m_ages)
        m_ages = std::make_unique<DateFormatting>(QLocale::system().bcp47Name());
    return *m_ages;
}

WidgetItem CompanionState::item(const ClipItem& entry, const HistoryStore& history, const QDateTime& now) const
{
    WidgetItem out;
    out.id = ClipItem::idString(entry.id);
    // Only an image carries a path; its title comes from the entry itself and does not pass
    // through textTitle.
    if (entry.hasImage) {
        out.title = entry.displayTitle();
        out.path = history.blobPath(entry.id, QStringLiteral("png"));
    } else {
        out.title = textTitle(entry.inlineText());
    }
    out.meta = text(QStringLiteral("filter.") + toString(entry.kind)) + QStringLiteral(" \u00B7 ") +
               ages().relative(entry.createdAt, now);
    return out;
}

WidgetMessage CompanionState::message(const QList<const ClipItem*>& entries, const HistoryStore& history,
                                      const QDateTime& now) const
{
    WidgetMessage message;
    message.v = WidgetMessage::kProtocolVersion;
    message.type = QStringLiteral("widget.state");
    message.app = m_appID;
    message.name = QStringLiteral("Tovanelle");
    message.actions = QList<WidgetAction>{{
        QStringLiteral("openPalette"),
        text(QStringLiteral("menu.open")),
        QStringLiteral("doc.on.clipboard"),
        kActionTint,
        text(QStringLiteral("quenby.dPalette")),
    }};
    QList<WidgetItem> items;
    items.reserve(entries.size());
    for (const ClipItem* entry : entries)
        items.append(item(*entry, history, now));
    message.items = std::move(items);
    message.itemsTitle = text(QStringLiteral("quenby.recent"));
    message.locked = false;
    return message;
}

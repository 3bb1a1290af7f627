#pragma once

#include "Core/ClipItem.h"
#include "Core/Companion/WidgetMessage.h"
#include "Support/AppLanguage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class DateFormatting;
class HistoryStore;
class L10n;

// What the bridge publishes to the companion: the action that opens the palette and the recent entries, with
// texts in the language the companion named (else the interface language) and ages in the last language it
// named (else the system's). Main thread only.
class CompanionState {
public:
    static constexpr qsizetype kRecentCount = 10;
    static constexpr qsizetype kTitleLength = 60;
    static constexpr qint64 kActionTint = 0x0A84FF;

    CompanionState(const L10n& l10n, QString appID);
    ~CompanionState();
    CompanionState(const CompanionState&) = delete;
    CompanionState& operator=(const CompanionState&) = delete;

    // The newest entries with non-empty text or an image, at most kRecentCount, newest first. Walks the
    // history only until the last of them.
    static QList<const ClipItem*> recentEntries(const QList<ClipItem>& items);
    static QList<QUuid> ids(const QList<const ClipItem*>& entries);

    // The "widget.state" message for these entries, their ages counted to now.
    WidgetMessage message(const QList<const ClipItem*>& entries, const HistoryStore& history,
                          const QDateTime& now) const;

    // A text entry's title: the whole text trimmed, cut before its first line break, then to kTitleLength
    // user-perceived characters.
    static QString textTitle(const QString& text);

    // Takes the language the companion named (a "widget.hostinfo" message); true when what is sent changes
    // with it. A code that names none of the interface languages counts as none.
    bool takeHostLanguage(const std::optional<QString>& code);
    std::optional<AppLanguage> hostLanguage() const { return m_hostLanguage; }

private:
    QString text(const QString& key) const;
    WidgetItem item(const ClipItem& entry, const HistoryStore& history, const QDateTime& now) const;
    const DateFormatting& ages() const;

    const L10n& m_l10n;
    QString m_appID;
    std::optional<AppLanguage> m_hostLanguage;
    mutable std::unique_ptr<DateFormatting> m_ages;
};

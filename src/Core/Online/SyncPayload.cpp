/*
 * Turns the synchronised settings into one JSON text and back. from and blob make the outgoing
 * text; fromBlob and apply take an incoming one into the settings. Each field is checked by itself
 * and is optional, so a missing or unusable value leaves that setting alone while the others still
 * apply. The language differs: there, none is a value of its own, and a separate flag marks one to
 * be ignored.
 */
#include "Core/Online/SyncPayload.h"

#include "Core/AppSettings.h"
#include "Support/AppLanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace {
// blob and fromBlob share these keys. Under a changed name, the values in texts already stored
// would read as absent.
const QString kLanguageCode = QStringLiteral("languageCode");
const QString kHistoryLimit = QStringLiteral("historyLimit");
const QString kHistoryRetentionDays = QStringLiteral("historyRetentionDays");
const QString kMoveToTopOnPaste = QStringLiteral("moveToTopOnPaste");
const QString kAlwaysPlainText = QStringLiteral("alwaysPlainText");
const QString kRestoreClipboardAfterPaste = QStringLiteral("restoreClipboardAfterPaste");
const QString kClearOnQuit = QStringLiteral("clearOnQuit");
const QString kBuiltInExclusionsEnabled = QStringLiteral("builtInExclusionsEnabled");
const QString kExcludedBundleIDs = QStringLiteral("excludedBundleIDs");
const QString kImproveDataSharing = QStringLiteral("improveDataSharing");

// A whole number in [minimum, INT_MAX]; anything else (a fraction, a string, out of range) is none.
std::optional<int> integerAtLeast(const QJsonValue& v, int minimum)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is checked before the cast, since converting a double outside int's range is
    // undefined. 2.5 and 3000000000 give none; 0 passes for a minimum of 0 but not for 1.
    if (d != std::floor(d) || d < minimum || d > INT_MAX)
        return std::nullopt;
    return int(d);
}

std::optional<bool> boolean(const QJsonValue& v)
{
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<QStringList> strings(const QJsonValue& v)
{
    if (!v.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& e : v.toArray()) {
        // One entry that is not a string voids the whole list, so a partly read list never
        // replaces the user's.
        if (!e.isString())
            return std::nullopt;
        list.append(e.toString());
    }
    return list;
}

template <typename T> void put(QJsonObject& o, const QString& key, const std::optional<T>& v)
{
    // None leaves the key out rather than writing null.
    if (v)
        o.insert(key, *v);
}
} // namespace

SyncPayload SyncPayload::from(const AppSettings& s)
{
    SyncPayload p;
    p.languageCode = s.languageCode();
    p.historyLimit = s.historyLimit();
    p.historyRetentionDays = s.historyRetentionDays();
    p.moveToTopOnPaste = s.moveToTopOnPaste();
    p.alwaysPlainText = s.alwaysPlainText();
    p.restoreClipboardAfterPaste = s.restoreClipboardAfterPaste();
    p.clearOnQuit = s.clearOnQuit();
    p.builtInExclusionsEnabled = s.builtInExclusionsEnabled();
    p.excludedBundleIDs = s.excludedBundleIDs();
    p.improveDataSharing = s.improveDataSharing();
    return p;
}

void SyncPayload::apply(AppSettings& s) const
{
    // A none is handed on here as well, replacing the local choice; only a rejected language
    // leaves it as it is.
    if (!languageRejected)
        s.setLanguageCode(languageCode);
    if (historyLimit)
        s.setHistoryLimit(*historyLimit);
    if (historyRetentionDays)
        s.setHistoryRetentionDays(*historyRetentionDays);
    if (moveToTopOnPaste)
        s.setMoveToTopOnPaste(*moveToTopOnPaste);
    if (alwaysPlainText)
        s.setAlwaysPlainText(*alwaysPlainText);
    if (restoreClipboardAfterPaste)
        s.setRestoreClipboardAfterPaste(*restoreClipboardAfterPaste);
    if (clearOnQuit)
        s.setClearOnQuit(*clearOnQuit);
    if (builtInExclusionsEnabled)
        s.setBuiltInExclusionsEnabled(*builtInExclusionsEnabled);
    if (excludedBundleIDs)
        s.setExcludedBundleIDs(*excludedBundleIDs);
    if (improveDataSharing)
        s.setImproveDataSharing(*improveDataSharing);
}

QString SyncPayload::blob() const
{
    // QJsonObject keeps its keys sorted, so the text lists them in that order.
    QJsonObject o;
    put(o, kLanguageCode, languageCode);
    put(o, kHistoryLimit, historyLimit);
    put(o, kHistoryRetentionDays, historyRetentionDays);
    put(o, kMoveToTopOnPaste, moveToTopOnPaste);
    put(o, kAlwaysPlainText, alwaysPlainText);
    put(o, kRestoreClipboardAfterPaste, restoreClipboardAfterPaste);
    put(o, kClearOnQuit, clearOnQuit);
    put(o, kBuiltInExclusionsEnabled, builtInExclusionsEnabled);
    // A string list has to become a JSON array first, which put does not do.
    if (excludedBundleIDs)
        o.insert(kExcludedBundleIDs, QJsonArray::fromStringList(*excludedBundleIDs));
    put(o, kImproveDataSharing, improveDataSharing);
    // Compact output with sorted keys gives equal payloads equal text, which comparing blobs
    // relies on.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SyncPayload> SyncPayload::fromBlob(const QString& blob)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(blob.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    SyncPayload p;
    // A missing or null language gives none without the flag, so apply passes none on. A number,
    // or a string AppLanguages does not know, sets the flag, and the local language stays.
    const QJsonValue language = o.value(kLanguageCode);
    if (language.isString() && AppLanguages::fromString(language.toString()))
        p.languageCode = language.toString();
    else if (!language.isUndefined() && !language.isNull())
        p.languageRejected = true;
    // The lowest history limit is 1, while 0 is accepted for the retention days.
    p.historyLimit = integerAtLeast(o.value(kHistoryLimit), 1);
    p.historyRetentionDays = integerAtLeast(o.value(kHistoryRetentionDays), 0);
    p.moveToTopOnPaste = boolean(o.value(kMoveToTopOnPaste));
    p.alwaysPlainText = boolean(o.value(kAlwaysPlainText));
    p.restoreClipboardAfterPaste = boolean(o.value(kRestoreClipboardAfterPaste));
    p.clearOnQuit = boolean(o.value(kClearOnQuit));
    p.builtInExclusionsEnabled = boolean(o.value(kBuiltInExclusionsEnabled));
    p.excludedBundleIDs = strings(o.value(kExcludedBundleIDs));
    p.improveDataSharing = boolean(o.value(kImproveDataSharing));
    return p;
}

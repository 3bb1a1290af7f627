#pragma once

#include "Core/ClipItem.h"
#include "Core/HistoryStore.h"
#include "support/ManualClock.h"
#include "support/RecordJson.h"
#include "support/RecordingUsageSink.h"
#include "support/SettingsFixture.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A history store over a real folder in a temporary directory, with real settings, a manual clock and a
// recording usage sink.
class HistoryFixture : public ::testing::Test {
protected:
    ~HistoryFixture() override { store.reset(); }

    QString historyDir() const { return (m_root.isEmpty() ? m_dir.path() : m_root) + QStringLiteral("/Tovanelle"); }
    // Puts the history folder under another folder (before the first open()).
    void placeIn(const QString& root) { m_root = root; }
    QString historyFile() const { return historyDir() + QStringLiteral("/history.json"); }
    AppSettings& settings() { return m_settings.settings(); }

    // Opens (or reopens) the store on the folder, as a new process would.
    HistoryStore& open()
    {
        store.reset();
        store = std::make_unique<HistoryStore>(historyDir(), settings(), clock, sink,
                                               scheduler ? *scheduler : Scheduler::main());
        store->waitUntilReady();
        return *store;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Names of the files in a folder under the history folder ("blobs", "thumbs"), sorted.
    QStringList filesIn(const QString& sub) const
    {
        return QDir(historyDir() + QLatin1Char('/') + sub).entryList(QDir::Files, QDir::Name);
    }
    QStringList historyFolderFiles() const { return QDir(historyDir()).entryList(QDir::Files, QDir::Name); }

    // A text entry as it would be stored, with its own identifier and hash.
    ClipItem entry(const QString& text, bool pinned = false, std::optional<QDateTime> createdAt = {}) const
    {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = ClipKind::text;
        item.createdAt = ClipItem::wholeSeconds(createdAt.value_or(clock.now()));
        item.pinned = pinned;
        item.text = text.toUtf8();
        item.byteSize = text.toUtf8().size();
        item.contentHash = ClipItem::hash(ClipKind::text, text, std::nullopt, std::nullopt);
        return item;
    }
    void writeHistory(const QList<ClipItem>& items)
    {
        QByteArray json = "[";
        for (const ClipItem& item : items) {
            if (json.size() > 1)
                json += ',';
            json += QJsonDocument(RecordJson::toJson(item)).toJson(QJsonDocument::Compact);
        }
        writeFile(historyFile(), json + ']');
    }
    QList<ClipItem> historyOnDisk() const
    {
        QList<ClipItem> out;
        for (const QJsonValue& v : QJsonDocument::fromJson(readFile(historyFile())).array())
            if (auto item = RecordJson::fromJson(v.toObject()))
                out.append(*item);
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const ClipItem& item : store->items())
            out.append(item.inlineText());
        return out;
    }

    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 90));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data();
    }

    // Declared first so they outlive the store.
    QTemporaryDir m_dir;
    SettingsFixture m_settings;
    ManualClock clock;
    RecordingUsageSink sink;
    // The debounced save's scheduler; none: the main loop's.
    Scheduler* scheduler = nullptr;
    QString m_root;
    std::unique_ptr<HistoryStore> store;
};

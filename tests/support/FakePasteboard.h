#pragma once

#include "Platform/Pasteboard.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

// A pasteboard held in memory: each write or `set` is a new owner and bumps the change count. Its
// contents may be opened on another thread while the test's thread sets new ones. It reports its changes
// only when made to (reportsChanges), and counts how often its change count is looked at.
class FakePasteboard final : public Pasteboard {
public:
    explicit FakePasteboard(bool reportsChanges = false) : m_reportsChanges(reportsChanges) {}

    qint64 changeCount() override
    {
        ++looks;
        const QMutexLocker lock(&m_lock);
        return m_count;
    }
    qint64 confirmedChangeCount() override { return changeCount(); }
    bool setChangeHandler(std::function<void()> handler) override
    {
        m_changeHandler = std::move(handler);
        return m_reportsChanges;
    }
    std::unique_ptr<PasteboardContents> openContents(qsizetype maxBytes) override
    {
        const QMutexLocker lock(&m_lock);
        auto contents = std::make_unique<FakePasteboard>();
        contents->m_order = m_order;
        contents->m_data = m_data;
        contents->m_noTypeList = m_noTypeList;
        contents->m_maxBytes = maxBytes;
        return contents;
    }
    std::optional<QStringList> types() override
    {
        if (m_noTypeList)
            return std::nullopt;
        return m_order;
    }
    std::optional<QByteArray> data(const QString& type) override
    {
        const auto it = m_data.constFind(type);
        if (it != m_data.constEnd() && it.value().size() > m_maxBytes) {
            m_tooLarge = true;
            return std::nullopt;
        }
        if (it == m_data.constEnd())
            return std::nullopt;
        return it.value();
    }
    qint64 write(const QList<std::pair<QString, QByteArray>>& items) override
    {
        set(items);
        return m_count;
    }

    std::optional<QList<std::pair<QString, QByteArray>>> snapshot(int) override
    {
        QMutexLocker lock(&m_lock);
        if (m_holding) {
            while (m_holding)
                m_released.wait(&m_lock);
            ++snapshotsAnswered;
            return lateSnapshot;
        }
        QList<std::pair<QString, QByteArray>> out;
        for (const QString& type : m_order)
            out.append({type, m_data.value(type)});
        ++snapshotsAnswered;
        return out;
    }

    bool tooLarge() const override { return m_tooLarge; }

    // Another application takes the clipboard with these contents.
    void set(const QList<std::pair<QString, QByteArray>>& items)
    {
        QMutexLocker lock(&m_lock);
        m_data.clear();
        m_order.clear();
        for (const auto& [type, bytes] : items) {
            m_order.append(type);
            m_data.insert(type, bytes);
        }
        m_noTypeList = false;
        ++m_count;
        lock.unlock();
        if (m_reportsChanges && m_changeHandler)
            m_changeHandler();
    }
    void setNoTypeList(bool none)
    {
        const QMutexLocker lock(&m_lock);
        m_noTypeList = none;
    }

    // A slow owner: while held, snapshot() waits, and once let go answers with lateSnapshot.
    void holdSnapshots(bool hold)
    {
        const QMutexLocker lock(&m_lock);
        m_holding = hold;
        m_released.wakeAll();
    }
    QList<std::pair<QString, QByteArray>> lateSnapshot;
    std::atomic<int> snapshotsAnswered{0};
    // Calls of changeCount() and confirmedChangeCount() so far.
    std::atomic<int> looks{0};

private:
    mutable QMutex m_lock;
    QWaitCondition m_released;
    bool m_holding = false;
    qint64 m_count = 1;
    qsizetype m_maxBytes = std::numeric_limits<qsizetype>::max();
    bool m_tooLarge = false;
    QStringList m_order;
    QMap<QString, QByteArray> m_data;
    bool m_noTypeList = false;
    bool m_reportsChanges = false;
    std::function<void()> m_changeHandler;
};

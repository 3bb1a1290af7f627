#include "Platform/UserDefaults.h"

#include "Platform/AtomicFile.h"
#include "Platform/Paths.h"
#include "Platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

UserDefaults::UserDefaults(QString filePath, QObject* parent) : QObject(parent), m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    // Closed at start when an earlier version left it open to others.
    Paths::makePrivateDir(QFileInfo(m_filePath).absolutePath());
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (doc.isObject()) {
            m_values = doc.object();
            return;
        }
    }
    // What the file held may still be rescued by hand: it is moved aside, never written over.
    m_damaged = true;
    moveDamagedAsideLocked();
}

namespace {
UserDefaults* g_shared = nullptr;
} // namespace

UserDefaults& UserDefaults::shared()
{
    if (!g_shared)
        qFatal("UserDefaults::shared() before the application registered one");
    return *g_shared;
}

void UserDefaults::setShared(UserDefaults* defaults)
{
    g_shared = defaults;
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

std::optional<QJsonValue> UserDefaults::object(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<bool> UserDefaults::boolean(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isBool())
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isDouble())
        return std::nullopt;
    const double d = v->toDouble();
    // 9.0e15 lies just below 2^53, beyond which a double can no longer hold every whole number.
    // 42.0 gives 42; 42.5 gives none.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isDouble())
        return std::nullopt;
    return v->toDouble();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isString())
        return std::nullopt;
    return v->toString();
}

std::optional<QStringList> UserDefaults::stringList(const QString& key) const
{
    const auto v = object(key);
    if (!v || !v->isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& element : v->toArray()) {
        // One element of another type voids the whole list, so a caller never gets a silently
        // shortened one.
        if (!element.isString())
            return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

std::optional<QDateTime> UserDefaults::date(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // Text with an offset is converted: 12:00+02:00 comes back as 10:00 UTC. Text without one is
    // read as local time.
    return dt.toUTC();
}

bool UserDefaults::boolValue(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return false;
    if (v->isBool())
        return v->toBool();
    if (v->isDouble())
        return v->toDouble() != 0.0;
    if (v->isString()) {
        // " YES " is true after trimming and lowering; "on" is false.
        const QString s = v->toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1");
    }
    return false;
}

void UserDefaults::setValue(const QString& key, const QJsonValue& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, value);
        writeLocked();
    }
    // Emitted after the lock is gone: the mutex is not recursive, so a directly connected slot
    // that reads the store would otherwise deadlock.
    emit valueChanged(key);
}

void UserDefaults::setStringList(const QString& key, const QStringList& value)
{
    setValue(key, QJsonArray::fromStringList(value));
}

void UserDefaults::setDate(const QString& key, const QDateTime& value)
{
    setValue(key, value.toUTC().toString(Qt::ISODateWithMs));
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // Removing an absent key neither writes the file nor signals.
        if (!m_values.contains(key))
            return;
        m_values.remove(key);
        writeLocked();
    }
    emit valueChanged(key);
}

void UserDefaults::moveDamagedAsideLocked()
{
    // Remembered so that repeated failures are logged once, while a later success is still
    // reported.
    const bool failedBefore = m_damagedInPlace;
    m_movedAside = AtomicFile::moveAside(m_filePath, QDateTime::currentDateTimeUtc());
    m_damagedInPlace = !m_movedAside;
    if (m_movedAside)
        SystemLog::write(QStringLiteral("Tovanelle: the settings file %1 could not be read; moved to %2")
                             .arg(m_filePath, *m_movedAside));
    else if (!failedBefore)
        SystemLog::write(QStringLiteral("Tovanelle: the settings file %1 could not be read and not be moved "
                                        "aside; settings are not saved")
                             .arg(m_filePath));
}

void UserDefaults::writeLocked()
{
    // Each change retries the move. Once it succeeds, the write below also saves the changes made
    // in the meantime, since it stores all of m_values.
    if (m_damagedInPlace) {
        moveDamagedAsideLocked();
        if (m_damagedInPlace)
            return;
    }
    Paths::makePrivateDir(QFileInfo(m_filePath).absolutePath());
    // A failed write keeps the old file; the next change writes every value again.
    AtomicFile::write(m_filePath, QJsonDocument(m_values).toJson(QJsonDocument::Compact));
}

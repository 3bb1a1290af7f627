#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// A typed key/value store kept in one JSON object file, rewritten atomically on every change. A stored
// value keeps its JSON type, so callers can tell a stored string from a stored number. Thread-safe.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);
    // The run's store, as the composition root registered it.
    static UserDefaults& shared();
    // Registers the run's store (not owned); nullptr unregisters it.
    static void setShared(UserDefaults* defaults);

    QString filePath() const { return m_filePath; }
    // The file existed but did not hold a JSON object: the store started empty and the file was moved
    // aside (to movedAsidePath()) or, when that failed, is left alone and nothing is written over it.
    bool startedFromDamagedFile() const { return m_damaged; }
    std::optional<QString> movedAsidePath() const
    {
        QMutexLocker lock(&m_mutex);
        return m_movedAside;
    }

    bool contains(const QString& key) const;
    // The raw stored value; none when the key is absent.
    std::optional<QJsonValue> object(const QString& key) const;

    // Typed reads: none when absent or of another type.
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const; // a JSON number without a fraction
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const; // every element a string
    std::optional<QDateTime> date(const QString& key) const;         // stored as ISO-8601 text

    // The lenient boolean read of the original platform: absent is false, a number is true when non-zero,
    // a string is true for "true"/"yes"/"1" (any case).
    bool boolValue(const QString& key) const;

    void setValue(const QString& key, const QJsonValue& value);
    void setBool(const QString& key, bool value) { setValue(key, value); }
    void setInteger(const QString& key, qint64 value) { setValue(key, value); }
    void setDouble(const QString& key, double value) { setValue(key, value); }
    void setString(const QString& key, const QString& value) { setValue(key, value); }
    void setStringList(const QString& key, const QStringList& value);
    void setDate(const QString& key, const QDateTime& value);
    void remove(const QString& key);

signals:
    void valueChanged(const QString& key);

private:
    void writeLocked();
    void moveDamagedAsideLocked();

    QString m_filePath;
    mutable QMutex m_mutex;
    QJsonObject m_values;
    bool m_damaged = false;
    bool m_damagedInPlace = false;
    std::optional<QString> m_movedAside;
};

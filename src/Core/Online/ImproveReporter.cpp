#include "Core/Online/ImproveReporter.h"

#include "Core/Graphemes.h"
#include "Core/Online/WebClient.h"
#include "Platform/AppInfo.h"
#include "Platform/Paths.h"
#include "Platform/PrivateFile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QSemaphore>
#include <QSysInfo>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>

namespace {
constexpr qsizetype maxStringCharacters = 256;
constexpr int firstFlushMs = 60 * 1000;
constexpr int flushIntervalMs = 900 * 1000;

// Strings (cut to 256 characters), booleans, integers and finite numbers; nothing else.
std::optional<QJsonValue> filtered(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // Fewer code units than the limit are fewer characters too: no need to find the characters.
        return QJsonValue(text.size() <= maxStringCharacters ? text : Graphemes::left(text, maxStringCharacters));
    }
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Anything above the signed 64-bit maximum would turn negative in toLongLong, so the
        // property is left out.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return QJsonValue(d);
    }
    default:
        return std::nullopt;
    }
}

QJsonObject envelope(const QString& installID, const QJsonArray& events)
{
    return {
        {QStringLiteral("app"), QStringLiteral("tovanelle")},
        {QStringLiteral("installID"), installID},
        {QStringLiteral("appVersion"), AppInfo::shortVersion()},
        {QStringLiteral("build"), AppInfo::buildNumber()},
        {QStringLiteral("os"), QSysInfo::prettyProductName()},
        // The architecture this process runs as.
        {QStringLiteral("arch"), QSysInfo::buildCpuArchitecture()},
        {QStringLiteral("locale"), QLocale().name()},
        {QStringLiteral("events"), events},
    };
}
} // namespace

ImproveReporter::ImproveReporter(WebClient& client, UserDefaults& defaults, const QString& directory)
    : m_config(defaults), m_client(client), m_path(directory + QStringLiteral("/improve-queue.jsonl"))
{
    // Made private, or closed when an earlier version left it open: the queue tells what the user did.
    Paths::makePrivateDir(directory);
    m_thread.setObjectName(QStringLiteral("ImproveReporter"));
    m_context.moveToThread(&m_thread);
    m_thread.start();
}

ImproveReporter::~ImproveReporter()
{
    // A timer has to be deleted on the thread it runs on. The blocking call also lets work queued
    // earlier, such as the last appends, finish before the thread quits.
    QMetaObject::invokeMethod(
        &m_context, [this] { delete m_timer; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void ImproveReporter::record(const QString& event, const QVariantMap& properties)
{
    if (!m_config.enabled())
        return;
    QJsonObject kept;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        if (const auto value = filtered(it.value()))
            kept.insert(it.key(), *value);
    const QJsonObject object{
        {QStringLiteral("t"), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0},
        {QStringLiteral("n"), event},
        {QStringLiteral("p"), kept},
    };
    // Compact JSON escapes line breaks inside strings, so an event stays on one line of the queue
    // file.
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QMetaObject::invokeMethod(
        &m_context, [this, line = std::move(line)] { append(line); }, Qt::QueuedConnection);
}

void ImproveReporter::clearQueue()
{
    QMetaObject::invokeMethod(
        &m_context, [this] { removeFile(); }, Qt::QueuedConnection);
}

void ImproveReporter::start()
{
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            if (!m_timer) {
                m_timer = new QTimer;
                QObject::connect(m_timer, &QTimer::timeout, &m_context, [this] {
                    m_timer->setInterval(flushIntervalMs);
                    flushLocked({});
                });
                m_timer->start(firstFlushMs);
            }
            if (!m_config.enabled())
                removeFile();
        },
        Qt::QueuedConnection);
}

bool ImproveReporter::flushNow(bool wait)
{
    if (!wait) {
        QMetaObject::invokeMethod(
            &m_context, [this] { flushLocked({}); }, Qt::QueuedConnection);
        return false;
    }
    // Shared with the queued work: after a timed-out wait this function has returned, yet the
    // completion may still release the semaphore.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        &m_context, [this, done] { flushLocked([done] { done->release(); }); }, Qt::QueuedConnection);
    return done->tryAcquire(1, terminationWaitMs);
}

void ImproveReporter::setTokenProvider(std::function<std::optional<QString>()> provider)
{
    QMutexLocker lock(&m_tokenMutex);
    m_tokenProvider = std::move(provider);
}

std::optional<QString> ImproveReporter::token() const
{
    QMutexLocker lock(&m_tokenMutex);
    // The provider runs with the mutex held, so it must not call setTokenProvider: the mutex is
    // not recursive and would deadlock.
    return m_tokenProvider ? m_tokenProvider() : std::nullopt;
}

void ImproveReporter::append(const QByteArray& line)
{
    {
        QFile file(m_path);
        if (!PrivateFile::openForAppend(file))
            return;
        file.write(line + '\n');
    }
    if (m_inFlight)
        m_appendedLines.append(line);
    if (m_lineCount)
        ++*m_lineCount;
    else
        readAll();
    if (*m_lineCount > maxQueuedLines) {
        // A tenth more than needed goes, so a queue at its bound is not rewritten for every event.
        const QList<QByteArray> lines = readAll();
        rewrite(lines.mid(lines.size() - trimmedQueueLines));
    }
    if (*m_lineCount >= batchSize)
        flushLocked({});
}

void ImproveReporter::removeFile()
{
    // m_inFlight stays set: the reply is still to come, and finishBatch then writes back at most
    // what was appended after this point.
    QFile::remove(m_path);
    m_lineCount = 0;
    // What a batch on its way read behind itself belongs to the deleted queue.
    m_keptLines.clear();
    m_appendedLines.clear();
}

QList<QByteArray> ImproveReporter::readAll()
{
    QFile file(m_path);
    QList<QByteArray> lines;
    if (file.open(QIODevice::ReadOnly)) {
        lines = file.readAll().split('\n');
        lines.removeIf([](const QByteArray& l) { return l.isEmpty(); });
    }
    m_lineCount = lines.size();
    return lines;
}

void ImproveReporter::rewrite(const QList<QByteArray>& lines)
{
    if (lines.isEmpty()) {
        QFile::remove(m_path);
        m_lineCount = 0;
        return;
    }
    QSaveFile file(m_path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written)
        PrivateFile::restrict(file);
    for (const QByteArray& line : lines) {
        file.write(line);
        file.write("\n", 1);
    }
    written = written && file.commit();
    m_lineCount = written ? std::optional<qsizetype>(lines.size()) : std::nullopt;
}

void ImproveReporter::flushLocked(std::function<void()> completion)
{
    const auto finish = [&completion] {
        if (completion)
            completion();
    };
    if (!m_config.enabled() || m_inFlight)
        return finish();
    const QList<QByteArray> lines = readAll();
    if (lines.isEmpty())
        return finish();

    const double cutoff = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - maxAgeSeconds;
    QJsonArray batch;
    QList<QByteArray> kept;
    for (const QByteArray& line : lines) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject() || doc.object().value(QLatin1String("t")).toDouble(0) < cutoff)
            continue;
        if (batch.size() < batchSize)
            batch.append(doc.object());
        else
            kept.append(line);
    }
    if (batch.isEmpty()) {
        rewrite({});
        return finish();
    }

    WebRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(ImproveConfig::endpointPath);
    request.body = envelope(m_config.installID(), batch);
    // An empty token is no token: the batch goes without one.
    if (const auto t = token(); t && !t->isEmpty())
        request.bearerToken = *t;
    request.timeoutMs = requestTimeoutMs;

    m_inFlight = true;
    m_keptLines = kept;
    m_appendedLines.clear();
    m_client.send(request, &m_context, [this, completion = std::move(completion)](const WebReply& reply) {
        finishBatch(reply.status, completion);
    });
}

void ImproveReporter::finishBatch(int status, const std::function<void()>& completion)
{
    m_inFlight = false;
    // A refusal such as 400 settles the batch as well, so events the service rejects do not block
    // the queue. Other statuses leave the file alone, with the batch and later appends still in it
    // for another flush. If 250 lines were kept and 3 appended, a 200 leaves 253 in the file.
    if (status >= 200 && status <= 499) {
        QList<QByteArray> rest = m_keptLines + m_appendedLines;
        if (rest.size() > maxQueuedLines)
            rest = rest.mid(rest.size() - maxQueuedLines);
        rewrite(rest);
    }
    m_keptLines.clear();
    m_appendedLines.clear();
    if (completion)
        completion();
}

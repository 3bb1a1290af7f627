#include "Core/ClipboardMonitor.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Core/ImageDecoder.h"
#include "Core/SecurityPolicy.h"
#include "Core/UsageSink.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteboardType.h"
#include "Platform/Workspace.h"

#include <QBuffer>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace {
ClipboardMonitor* g_shared = nullptr;

// 0…1 to 0…255, halves away from zero; out-of-range channels of extended colours are clamped.
int channel(double value)
{
    return int(std::clamp(std::round(value * 255.0), 0.0, 255.0));
}

QString hex(double red, double green, double blue)
{
    return QStringLiteral("#%1%2%3")
        .arg(channel(red), 2, 16, QLatin1Char('0'))
        .arg(channel(green), 2, 16, QLatin1Char('0'))
        .arg(channel(blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The paths of this machine's files in a text/uri-list, in order; other URLs and comments are left out.
QStringList filePaths(const QByteArray& uriList)
{
    QStringList paths;
    for (const QByteArray& rawLine : uriList.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
        // A file of another host is none of ours: QUrl would make "//host/path" of it, a path on this one.
        if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost"))
            continue;
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.startsWith(u'/'))
            paths.append(path);
    }
    return paths;
}

std::optional<QByteArray> pngFromTiff(const QByteArray& tiff)
{
    const std::optional<QImage> image = ImageDecoder::decode(tiff);
    if (!image)
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

std::optional<QByteArray> nonEmpty(std::optional<QByteArray> bytes)
{
    if (bytes && bytes->isEmpty())
        return std::nullopt;
    return bytes;
}
} // namespace

ClipboardMonitor::ClipboardMonitor(Pasteboard& pasteboard, Workspace& workspace, AppSettings& settings,
                                   HistoryStore& history, Scheduler& scheduler, UsageSink& sink, QObject* parent)
    : QObject(parent), m_pasteboard(pasteboard), m_workspace(workspace), m_settings(settings), m_history(history),
      m_scheduler(scheduler), m_sink(sink)
{
    // Whatever is on the clipboard already was copied before we looked: never recorded.
    m_lastChangeCount = m_pasteboard.changeCount();
}

ClipboardMonitor& ClipboardMonitor::shared()
{
    if (!g_shared)
        qFatal("ClipboardMonitor::shared() before the application registered one");
    return *g_shared;
}

void ClipboardMonitor::setShared(ClipboardMonitor* monitor)
{
    g_shared = monitor;
}

ClipboardMonitor::~ClipboardMonitor()
{
    if (m_poll)
        m_scheduler.cancel(*m_poll);
    if (m_reader.joinable())
        m_reader.join();
}

UsageSink& ClipboardMonitor::sink() const
{
    return m_sink;
}

void ClipboardMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    // Queued: the pasteboard reports from inside its own event handling, where a tick may already be.
    const QPointer<ClipboardMonitor> self(this);
    const bool reports = m_pasteboard.setChangeHandler([self] {
        if (self)
            QMetaObject::invokeMethod(self.data(), &ClipboardMonitor::tick, Qt::QueuedConnection);
    });
    if (!reports)
        pollLater();
    // A copy made before the start (the launch starts once the history has loaded) is read now.
    tick();
}

void ClipboardMonitor::pollLater()
{
    m_poll = m_scheduler.after(kPollIntervalMs, [this] {
        pollLater();
        tick();
    });
}

void ClipboardMonitor::tick()
{
    const qint64 count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    m_lastChangeCount = count;
    if (m_ignoredChangeCounts.remove(count))
        return;

    // The frontmost application and the pause are taken at the change, not when its read ends.
    const std::optional<RunningApp> front = m_workspace.frontmostApplication();
    if (m_settings.monitoringPaused()) {
        const bool known = front && front->bundleIdentifier && !front->bundleIdentifier->isEmpty();
        skipped(QStringLiteral("paused"), known ? *front->bundleIdentifier : QStringLiteral("?"));
        return;
    }
    Change change{count, front, SecurityPolicy::appReason(front, m_settings)};
    if (m_inFlight)
        m_next = std::move(change);
    else
        startReading(std::move(change));
}

void ClipboardMonitor::startReading(Change change)
{
    if (m_reader.joinable())
        m_reader.join();
    m_inFlight = std::move(change);
    m_reader = std::thread([this, change = *m_inFlight] {
        const Outcome outcome = readChange(change);
        QMetaObject::invokeMethod(
            this, [this, outcome] { finishReading(outcome); }, Qt::QueuedConnection);
    });
}

ClipboardMonitor::Outcome ClipboardMonitor::readChange(const Change& change)
{
    // The markers and the data come from one owner: these contents. That the owner is still the one of
    // the change is checked once the read is over.
    const std::unique_ptr<PasteboardContents> contents = m_pasteboard.openContents(HistoryStore::kLargestCapture);
    Outcome outcome;
    outcome.reason = SecurityPolicy::markerReason(contents->types());
    if (!outcome.reason)
        outcome.reason = change.appReason;
    if (outcome.reason)
        return outcome;
    outcome.capture = read(*contents);
    // Part of it passed the capture limit, so the whole capture would.
    if (contents->tooLarge())
        outcome.capture.reset();
    return outcome;
}

void ClipboardMonitor::finishReading(const Outcome& outcome)
{
    const Change change = *std::exchange(m_inFlight, std::nullopt);
    m_reader.join();
    // Another owner took the clipboard since the change: what was read may be the newer owner's data
    // under the older one's markers. Dropped; the newer change gets a read of its own.
    if (m_pasteboard.confirmedChangeCount() == change.count) {
        const std::optional<QString> frontID =
            change.front && change.front->bundleIdentifier && !change.front->bundleIdentifier->isEmpty()
                ? change.front->bundleIdentifier
                : std::nullopt;
        if (outcome.reason) {
            skipped(SecurityPolicy::toString(*outcome.reason), frontID.value_or(QStringLiteral("?")));
        } else if (outcome.capture) {
            ClipCapture capture = *outcome.capture;
            capture.sourceAppBundleID = frontID;
            capture.sourceAppName = change.front ? change.front->localizedName : std::nullopt;
            m_history.ingest(capture);
        }
    }
    if (m_next)
        startReading(*std::exchange(m_next, std::nullopt));
}

void ClipboardMonitor::skipped(const QString& reason, const QString& sourceApp)
{
    sink().record(QStringLiteral("capture.skipped"),
                  {{QStringLiteral("reason"), reason}, {QStringLiteral("sourceApp"), sourceApp}});
}

std::optional<ClipCapture> ClipboardMonitor::read(PasteboardContents& pasteboard)
{
    const QStringList types = pasteboard.types().value_or(QStringList());

    if (types.contains(PasteboardType::fileURL)) {
        const QStringList paths = filePaths(pasteboard.data(PasteboardType::fileURL).value_or(QByteArray()));
        if (!paths.isEmpty())
            return ClipCapture{.kind = ClipKind::file, .text = paths.join(u'\n'), .fileURLs = paths};
    }

    if (types.contains(PasteboardType::png) || types.contains(PasteboardType::tiff)) {
        std::optional<QByteArray> png = nonEmpty(pasteboard.data(PasteboardType::png));
        if (!png) {
            if (const auto tiff = nonEmpty(pasteboard.data(PasteboardType::tiff)))
                png = pngFromTiff(*tiff);
        }
        if (png)
            return ClipCapture{.kind = ClipKind::image, .imageData = png};
    }

    if (types.contains(PasteboardType::color)) {
        if (const auto bytes = pasteboard.data(PasteboardType::color)) {
            if (const auto value = hexString(*bytes))
                return ClipCapture{.kind = ClipKind::color, .text = value, .colorHex = value};
        }
    }

    const std::optional<QByteArray> utf8 = pasteboard.data(PasteboardType::plainText);
    if (!utf8 || utf8->isEmpty())
        return std::nullopt;
    const QString text = QString::fromUtf8(*utf8);
    if (const auto value = colorHex(text))
        return ClipCapture{.kind = ClipKind::color, .text = text, .colorHex = value};
    if (isSingleLink(text))
        return ClipCapture{.kind = ClipKind::link, .text = text.trimmed()};
    return ClipCapture{.kind = ClipKind::text,
                       .text = text,
                       .rtfData = pasteboard.data(PasteboardType::rtf),
                       .htmlData = pasteboard.data(PasteboardType::html)};
}

std::optional<QString> ClipboardMonitor::hexString(const QByteArray& channels)
{
    if (channels.size() != 4 * qsizetype(sizeof(quint16)))
        return std::nullopt;
    quint16 rgba[4];
    std::memcpy(rgba, channels.constData(), sizeof rgba);
    // Through the colour object, so the clipboard's colours take the one conversion every colour takes.
    return hexString(QColor(QRgba64::fromRgba64(rgba[0], rgba[1], rgba[2], rgba[3])));
}

std::optional<QString> ClipboardMonitor::hexString(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended-range colours keep their components outside 0…1 in this form.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    if (!rgb.isValid())
        return std::nullopt;
    return hex(rgb.redF(), rgb.greenF(), rgb.blueF());
}

std::optional<QString> ClipboardMonitor::colorHex(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u'#'))
        return std::nullopt;
    const QString digits = trimmed.mid(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    for (const QChar c : digits)
        if (!isHexDigit(c))
            return std::nullopt;
    QString built;
    if (digits.size() == 3) {
        for (const QChar c : digits)
            built += QString(2, c);
    } else {
        built = digits.left(6);
    }
    return u'#' + built.toUpper();
}

bool ClipboardMonitor::isSingleLink(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed)
        if (c.isSpace())
            return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

#include "Core/ClipboardMonitor.h"

#include "Core/AppSettings.h"
#include "Core/HistoryStore.h"
#include "Core/ImageDecoder.h"
#include "Core/SecurityPolicy.h"
#include "Core/UsageSink.h"
#include "Platform/Pasteboard.h"
#include "Platform/PasteboardType.h"
#include "Platform/Workspace.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/X11Workspace.h"

#include <QBuffer>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace {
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

// The local paths of the file: URLs in a text/uri-list, in order; other URLs and comments are left out.
QStringList filePaths(const QByteArray& uriList)
{
    QStringList paths;
    for (const QByteArray& rawLine : uriList.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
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
                                   HistoryStore& history, UsageSink* sink, QObject* parent)
    : QObject(parent), m_pasteboard(pasteboard), m_workspace(workspace), m_settings(settings), m_history(history),
      m_sink(sink)
{
    // Whatever is on the clipboard already was copied before we looked: never recorded.
    m_lastChangeCount = m_pasteboard.changeCount();
    m_timer.setInterval(kPollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardMonitor::tick, Qt::QueuedConnection);
}

ClipboardMonitor& ClipboardMonitor::shared()
{
    static ClipboardMonitor* instance = new ClipboardMonitor(X11Pasteboard::shared(), X11Workspace::shared(),
                                                             AppSettings::shared(), HistoryStore::shared());
    return *instance;
}

UsageSink& ClipboardMonitor::sink() const { return m_sink ? *m_sink : UsageSink::shared(); }

void ClipboardMonitor::start()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void ClipboardMonitor::tick()
{
    const qint64 count = m_pasteboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    m_lastChangeCount = count;
    if (m_ignoredChangeCounts.remove(count))
        return;

    const std::optional<RunningApp> front = m_workspace.frontmostApplication();
    const std::optional<QString> frontID =
        front && front->bundleIdentifier && !front->bundleIdentifier->isEmpty() ? front->bundleIdentifier
                                                                                : std::nullopt;
    if (m_settings.monitoringPaused()) {
        skipped(QStringLiteral("paused"), frontID.value_or(QStringLiteral("?")));
        return;
    }
    if (const auto reason = SecurityPolicy::skipReason(m_pasteboard, front, m_settings)) {
        // The identifiers of excluded applications never leave the machine.
        const bool excluded = *reason == SecurityPolicy::SkipReason::excludedApp;
        skipped(SecurityPolicy::toString(*reason), excluded ? QStringLiteral("?") : frontID.value_or(QStringLiteral("?")));
        return;
    }
    std::optional<ClipCapture> capture = read(m_pasteboard);
    if (!capture)
        return;
    capture->sourceAppBundleID = frontID;
    capture->sourceAppName = front ? front->localizedName : std::nullopt;
    m_history.ingest(*capture);
}

void ClipboardMonitor::skipped(const QString& reason, const QString& sourceApp)
{
    sink().record(QStringLiteral("capture.skipped"),
                  {{QStringLiteral("reason"), reason}, {QStringLiteral("sourceApp"), sourceApp}});
}

std::optional<ClipCapture> ClipboardMonitor::read(Pasteboard& pasteboard)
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
    return hex(rgba[0] / 65535.0, rgba[1] / 65535.0, rgba[2] / 65535.0);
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

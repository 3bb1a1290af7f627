#include "Core/Companion/QuenbyBridge.h"

#include "Core/Companion/CompanionConnection.h"
#include "Core/Companion/CompanionSocket.h"
#include "Core/Companion/WidgetMessage.h"
#include "Core/HistoryStore.h"
#include "Core/Online/DebugLog.h"
#include "Platform/Clock.h"

#include <QFileInfo>

namespace {

// Peer text on its way into the log: at most QuenbyBridge::kLoggedTextLength characters, with control, format
// and separator characters (and the backslash) escaped, so no peer can start a line of its own in the log.
QString loggable(const std::optional<QString>& text)
{
    if (!text)
        return QStringLiteral("-");
    QString out;
    const QString& in = *text;
    qsizetype n = 0;
    // n counts characters of the input, a surrogate pair as one, so the escaped output may be
    // longer than the limit.
    for (qsizetype i = 0; i < in.size() && n < QuenbyBridge::kLoggedTextLength; ++i, ++n) {
        char32_t c = in[i].unicode();
        if (in[i].isHighSurrogate() && i + 1 < in.size() && in[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(in[i], in[i + 1]);
            ++i;
        }
        if (c == U'\\') {
            out += QStringLiteral("\\\\");
            continue;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            out += QStringLiteral("\\u{%1}").arg(quint32(c), 4, 16, QLatin1Char('0'));
            break;
        default:
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

} // namespace

QuenbyBridge::QuenbyBridge(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_state(m_deps.l10n, m_deps.appID)
{
}

QuenbyBridge::~QuenbyBridge()
{
    // The connection is a child and goes with this object; its destructor closes without calling
    // onClosed, so that callback does not reach a half-destroyed bridge.
    if (m_retryTimer)
        m_deps.scheduler.cancel(*m_retryTimer);
}

void QuenbyBridge::start()
{
    connectIfPossible();
    m_retryTimer = m_deps.scheduler.after(kTickMs, [this] { tick(); });
    // The store tells of a change as it happens; the new list is read on a later turn of the loop.
    connect(
        &m_deps.history, &HistoryStore::itemsChanged, this, [this] { declareIfChanged(false); }, Qt::QueuedConnection);
}

void QuenbyBridge::tick()
{
    m_retryTimer = m_deps.scheduler.after(kTickMs, [this] { tick(); });
    // Forced even when the entries are the same, because the ages in the message have moved on.
    if (isConnected())
        declareIfChanged(true);
    // Asked again because a failed write above may have ended the connection; then this same tick
    // tries to reconnect.
    if (!isConnected())
        connectIfPossible();
}

void QuenbyBridge::connectIfPossible()
{
    if (isConnected() || !QFileInfo::exists(m_deps.socketPath))
        return;
    const CompanionSocket::Result result = CompanionSocket::connectTo(m_deps.socketPath);
    if (result.outcome == CompanionSocket::Outcome::refused) {
        if (result.reason != m_loggedRefusal && m_deps.systemLog)
            m_deps.systemLog(QStringLiteral("Tovanelle: the companion's socket is not used: ") + result.reason);
        m_loggedRefusal = result.reason;
        return;
    }
    if (result.outcome != CompanionSocket::Outcome::connected)
        return;
    m_loggedRefusal.clear();
    m_connection = new CompanionConnection(result.fd, m_deps.scheduler, this);
    m_connection->onLine = [this](QByteArrayView line) { consume(line); };
    m_connection->onClosed = [this] { disconnect(); };
    m_lastSentIDs.clear();
    declareIfChanged(true);
}

void QuenbyBridge::declareIfChanged(bool force)
{
    if (!isConnected())
        return;
    const QList<const ClipItem*> recent = CompanionState::recentEntries(m_deps.history.items());
    QList<QUuid> ids = CompanionState::ids(recent);
    // Compares ids and their order only; other changes to an entry go out with the next forced
    // call.
    if (!force && ids == m_lastSentIDs)
        return;
    m_lastSentIDs = std::move(ids);
    send(m_state.message(recent, m_deps.history, m_deps.clock.now()));
}

void QuenbyBridge::send(const WidgetMessage& message)
{
    if (!isConnected())
        return;
    std::optional<QByteArray> line = message.encode();
    if (!line)
        return;
    line->append('\n');
    m_connection->send(std::move(*line));
}

void QuenbyBridge::disconnect()
{
    if (!m_connection)
        return;
    // This may run inside the connection's own callbacks: it goes once they have returned.
    m_connection->close();
    m_connection->deleteLater();
    m_connection = nullptr;
}

void QuenbyBridge::consume(QByteArrayView line)
{
    const std::optional<WidgetMessage> message = WidgetMessage::decode(line);
    // A line that cannot be decoded is dropped and the connection stays open.
    if (!message)
        return;
    if (message->type == u"widget.hostinfo") {
        if (m_state.takeHostLanguage(message->lang))
            declareIfChanged(true);
    } else if (message->type == u"widget.command") {
        handle(*message);
    }
}

void QuenbyBridge::handle(const WidgetMessage& message)
{
    log(QStringLiteral("quenby command action=") + loggable(message.actionId) + QStringLiteral(" item=") +
        loggable(message.itemId));
    Command command{message.actionId, message.itemId};
    // One that would do nothing takes no turn, nor the place of one that waits.
    if (!entryFor(command) && command.actionId != u"openPalette")
        return;
    if (m_carryingOut) {
        m_nextCommand = std::move(command);
        return;
    }
    carryOut(command);
}

const ClipItem* QuenbyBridge::entryFor(const Command& command) const
{
    if (!command.itemId)
        return nullptr;
    const std::optional<QUuid> id = ClipItem::idFromString(*command.itemId);
    if (!id)
        return nullptr;
    for (const ClipItem& item : m_deps.history.items()) {
        if (item.id == *id)
            return &item;
    }
    return nullptr;
}

// What a command sets off (the palette shown, a paste begun) runs on until the loop comes round;
// the newest command that came meanwhile is carried out then. The history may have changed by then, so the
// entry is looked up at that moment.
void QuenbyBridge::carryOut(const Command& command)
{
    m_carryingOut = true;
    if (const ClipItem* item = entryFor(command)) {
        // A copy: the pick may change the history it came from.
        const ClipItem entry = *item;
        m_deps.confirm(entry, false, false);
    } else if (command.actionId == u"openPalette") {
        m_deps.showPalette(QStringLiteral("notch"));
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_carryingOut = false;
            if (std::optional<Command> next = std::exchange(m_nextCommand, std::nullopt))
                carryOut(*next);
        },
        Qt::QueuedConnection);
}

void QuenbyBridge::log(const QString& line)
{
    DebugLog::log(line);
}

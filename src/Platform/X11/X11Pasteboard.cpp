#include "Platform/X11/X11Pasteboard.h"

#include "Platform/X11/X11ClipboardContents.h"
#include "Platform/X11/X11SelectionOwner.h"
#include "Platform/X11/X11SelectionReader.h"
#include "Platform/X11/X11Session.h"
#include "Platform/X11/X11TargetMap.h"

#include <QMutexLocker>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>

namespace {
template <typename Reply> std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply)
{
    return {reply, &std::free};
}

xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    const auto reply = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply ? reply->owner : XCB_NONE;
}

QList<xcb_atom_t> atomList(const QByteArray& bytes)
{
    QList<xcb_atom_t> out(bytes.size() / qsizetype(sizeof(xcb_atom_t)));
    std::memcpy(out.data(), bytes.constData(), size_t(out.size()) * sizeof(xcb_atom_t));
    return out;
}

QStringList typesOf(const QList<std::pair<QString, QByteArray>>& items)
{
    QStringList out;
    for (const auto& item : items)
        if (!out.contains(item.first))
            out.append(item.first);
    return out;
}
} // namespace

X11Pasteboard::X11Pasteboard(QObject* parent) : X11Pasteboard(Limits{}, parent) {}

X11Pasteboard::X11Pasteboard(Limits limits, QObject* parent) : QObject(parent), m_limits(limits)
{
    auto session = std::make_unique<X11Session>();
    if (!session->isValid())
        return;
    xcb_connection_t* c = session->connection();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return;
    // XFixes answers nothing until the client has told it which version it speaks.
    const auto version = own(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!version)
        return;
    m_session = std::move(session);
    m_xfixesEvent = uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    m_window = m_session->window();
    const QList<xcb_atom_t> atoms = m_session->atoms({QStringLiteral("CLIPBOARD"), QStringLiteral("TARGETS")});
    m_clipboard = atoms.value(0);
    m_targetsAtom = atoms.value(1);
    xcb_xfixes_select_selection_input(c, m_window, m_clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_owner = selectionOwner(c, m_clipboard);
    m_changeTime = m_session->serverTime(QDeadlineTimer(m_limits.answerMs)).value_or(XCB_CURRENT_TIME);
    m_selectionOwner = std::make_unique<X11SelectionOwner>(*m_session, m_clipboard);
    m_reader = std::make_unique<X11SelectionReader>(*m_session, m_limits.maxBytes);
    m_session->setEventHandler([this](const xcb_generic_event_t* event) { handleEvent(event); });
    m_notifier = std::make_unique<QSocketNotifier>(m_session->fileDescriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { m_session->dispatchPending(); });
    m_session->dispatchPending();
}

X11Pasteboard::~X11Pasteboard() = default;

bool X11Pasteboard::isValid() const
{
    return m_session && m_session->isValid();
}

void X11Pasteboard::handleEvent(const xcb_generic_event_t* event)
{
    if ((event->response_type & 0x7f) == m_xfixesEvent) {
        const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (n->selection == m_clipboard)
            ownerChanged(n->owner, n->timestamp);
        return;
    }
    m_selectionOwner->handleEvent(event);
}

void X11Pasteboard::ownerChanged(xcb_window_t owner, xcb_timestamp_t time)
{
    // Every new owner is a change, even one that offers the same contents again.
    ++m_count;
    m_owner = owner;
    m_changeTime = time;
    m_selectionOwner->setActive(owner == m_window);
    if (m_changeHandler)
        m_changeHandler();
}

qint64 X11Pasteboard::changeCount()
{
    if (isValid())
        m_session->dispatchPending();
    return m_count;
}

qint64 X11Pasteboard::confirmedChangeCount()
{
    if (!isValid())
        return m_count;
    // The server sends every owner change it made before it answers this.
    selectionOwner(m_session->connection(), m_clipboard);
    m_session->dispatchPending();
    return m_count;
}

bool X11Pasteboard::setChangeHandler(std::function<void()> handler)
{
    // The count moves only with the XFixes events, so each of its moves is reported.
    m_changeHandler = std::move(handler);
    return true;
}

std::unique_ptr<PasteboardContents> X11Pasteboard::openContents(qsizetype maxBytes)
{
    return std::make_unique<X11ClipboardContents>(m_limits.answerMs, m_limits.transferMs,
                                                  qMin(maxBytes, m_limits.maxBytes));
}

const std::optional<QStringList>& X11Pasteboard::currentTargets()
{
    if (m_knownCount == m_count)
        return m_targets;
    m_knownCount = m_count;
    m_targets.reset();
    m_ownerSilent = false;
    if (m_owner == XCB_NONE) {
        m_targets = QStringList();
        return m_targets;
    }
    const X11SelectionReader::Result answer = m_reader->convert(m_clipboard, m_targetsAtom, m_changeTime,
                                                                m_limits.answerMs, QDeadlineTimer(m_limits.answerMs));
    if (answer.status == X11SelectionReader::Status::timedOut)
        m_ownerSilent = true;
    else if (answer.status == X11SelectionReader::Status::ok)
        m_targets = m_session->atomNames(atomList(answer.bytes));
    return m_targets;
}

std::optional<QStringList> X11Pasteboard::types()
{
    if (!isValid())
        return std::nullopt;
    m_session->dispatchPending();
    // Events that arrived while waiting for the owner sit in the connection's queue, out of the socket
    // notifier's sight.
    const auto drain = qScopeGuard([this] { m_session->dispatchPending(); });
    if (m_owner == m_window) {
        const QMutexLocker lock(&m_writtenLock);
        return typesOf(m_written);
    }
    const std::optional<QStringList>& targets = currentTargets();
    if (!targets)
        return std::nullopt;
    return X11TargetMap::typesFor(*targets);
}

std::optional<QByteArray> X11Pasteboard::data(const QString& type)
{
    if (!isValid() || X11TargetMap::isPseudoTarget(type))
        return std::nullopt;
    m_session->dispatchPending();
    const auto drain = qScopeGuard([this] { m_session->dispatchPending(); });
    if (m_owner == m_window) {
        const QMutexLocker lock(&m_writtenLock);
        for (const auto& [writtenType, bytes] : m_written)
            if (writtenType == type)
                return bytes;
        return std::nullopt;
    }
    if (m_owner == XCB_NONE)
        return std::nullopt;
    const std::optional<QStringList> targets = currentTargets();
    if (m_ownerSilent)
        return std::nullopt;
    QStringList candidates = X11TargetMap::targetsFor(type);
    // Without a list, try each candidate; with one, only what the owner offers.
    if (targets)
        candidates.removeIf([&](const QString& target) { return !targets->contains(target); });
    // The owner answered its target list in time; converting the data itself may take it longer.
    const QDeadlineTimer overall(m_limits.transferMs);
    for (const xcb_atom_t target : m_session->atoms(candidates)) {
        const X11SelectionReader::Result answer =
            m_reader->convert(m_clipboard, target, m_changeTime, m_limits.transferMs, overall);
        if (answer.status == X11SelectionReader::Status::ok)
            return answer.bytes;
        if (answer.status == X11SelectionReader::Status::timedOut) {
            m_ownerSilent = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

qint64 X11Pasteboard::write(const QList<std::pair<QString, QByteArray>>& items)
{
    if (!isValid())
        return m_count;
    xcb_connection_t* c = m_session->connection();
    m_session->dispatchPending();
    const xcb_timestamp_t time = m_session->serverTime(QDeadlineTimer(m_limits.answerMs)).value_or(XCB_CURRENT_TIME);
    {
        const QMutexLocker lock(&m_writtenLock);
        m_written = items;
    }
    m_selectionOwner->setContents(items, time);
    // Nothing to offer: the clipboard is left without an owner.
    xcb_set_selection_owner(c, items.isEmpty() ? XCB_NONE : m_window, m_clipboard, time);
    // The server sends our own owner change before it answers this, so the count below includes it.
    selectionOwner(c, m_clipboard);
    m_session->dispatchPending();
    return m_count;
}

std::optional<QList<std::pair<QString, QByteArray>>> X11Pasteboard::snapshot(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (m_window == XCB_NONE)
        return std::nullopt;
    X11Session session;
    if (!session.isValid())
        return std::nullopt;
    const QList<xcb_atom_t> atoms = session.atoms({QStringLiteral("CLIPBOARD"), QStringLiteral("TARGETS")});
    const xcb_window_t owner = selectionOwner(session.connection(), atoms[0]);
    if (owner == XCB_NONE)
        return QList<std::pair<QString, QByteArray>>();
    if (owner == m_window) {
        const QMutexLocker lock(&m_writtenLock);
        return m_written;
    }
    const std::optional<xcb_timestamp_t> time = session.serverTime(deadline);
    if (!time)
        return std::nullopt;
    X11SelectionReader reader(session, m_limits.maxBytes);
    const X11SelectionReader::Result list = reader.convert(atoms[0], atoms[1], *time, timeoutMs, deadline);
    if (list.status != X11SelectionReader::Status::ok)
        return std::nullopt;
    const QStringList targets = session.atomNames(atomList(list.bytes));
    QList<std::pair<QString, QByteArray>> out;
    for (const QString& type : X11TargetMap::typesFor(targets)) {
        if (X11TargetMap::isMarker(type)) {
            out.append({type, QByteArray()});
            continue;
        }
        for (const QString& target : X11TargetMap::targetsFor(type)) {
            if (!targets.contains(target))
                continue;
            const X11SelectionReader::Result answer =
                reader.convert(atoms[0], session.atom(target), *time, timeoutMs, deadline);
            if (answer.status == X11SelectionReader::Status::timedOut)
                return std::nullopt;
            if (answer.status == X11SelectionReader::Status::ok) {
                out.append({type, answer.bytes});
                break;
            }
        }
    }
    return out;
}

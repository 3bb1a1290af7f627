/*
 * Reads the clipboard through selection conversions on a private X session. The constructor finds
 * the atoms, the owner and a server timestamp, which later requests reuse. targets() fetches the
 * owner's target list once; types() translates it, and data() uses it to narrow the targets it
 * tries in turn. A time-out sets m_silent, after which data() returns none without asking again.
 */
#include "Platform/X11/X11ClipboardContents.h"

#include "Platform/X11/X11TargetMap.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
QList<xcb_atom_t> atomList(const QByteArray& bytes)
{
    // The division drops an incomplete last atom: 10 bytes give two atoms, and the last two bytes
    // are ignored.
    QList<xcb_atom_t> out(bytes.size() / qsizetype(sizeof(xcb_atom_t)));
    std::memcpy(out.data(), bytes.constData(), size_t(out.size()) * sizeof(xcb_atom_t));
    return out;
}
} // namespace

X11ClipboardContents::X11ClipboardContents(int answerMs, int transferMs, qsizetype maxBytes)
    : m_answerMs(answerMs), m_transferMs(transferMs), m_reader(m_session, maxBytes)
{
    if (!m_session.isValid())
        return;
    xcb_connection_t* c = m_session.connection();
    const QList<xcb_atom_t> atoms = m_session.atoms({QStringLiteral("CLIPBOARD"), QStringLiteral("TARGETS")});
    m_clipboard = atoms.value(0);
    m_targetsAtom = atoms.value(1);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_clipboard), nullptr), &std::free);
    // A failed query counts as a clipboard without an owner.
    m_owner = owner ? owner->owner : XCB_NONE;
    m_time = m_session.serverTime(QDeadlineTimer(m_answerMs)).value_or(XCB_CURRENT_TIME);
}

// An empty list means that nobody owns the clipboard; none means that the owner gave no usable
// list.
const std::optional<QStringList>& X11ClipboardContents::targets()
{
    if (m_listAsked)
        return m_targets;
    // Set before asking, so that a refusal or time-out is remembered as well.
    m_listAsked = true;
    if (m_owner == XCB_NONE) {
        m_targets = QStringList();
        return m_targets;
    }
    const X11SelectionReader::Result answer =
        m_reader.convert(m_clipboard, m_targetsAtom, m_time, m_answerMs, QDeadlineTimer(m_answerMs));
    if (answer.status == X11SelectionReader::Status::timedOut)
        m_silent = true;
    else if (answer.status == X11SelectionReader::Status::ok)
        m_targets = m_session.atomNames(atomList(answer.bytes));
    return m_targets;
}

std::optional<QStringList> X11ClipboardContents::types()
{
    if (!m_session.isValid())
        return std::nullopt;
    const std::optional<QStringList>& list = targets();
    if (!list)
        return std::nullopt;
    return X11TargetMap::typesFor(*list);
}

std::optional<QByteArray> X11ClipboardContents::data(const QString& type)
{
    if (!m_session.isValid() || m_owner == XCB_NONE || X11TargetMap::isPseudoTarget(type))
        return std::nullopt;
    const std::optional<QStringList> list = targets();
    // Tested after targets(), because that call may be the one that times out.
    if (m_silent)
        return std::nullopt;
    QStringList candidates = X11TargetMap::targetsFor(type);
    // Without a list, try each candidate; with one, only what the owner offers.
    if (list)
        candidates.removeIf([&](const QString& target) { return !list->contains(target); });
    // One deadline is shared by the attempts, instead of a fresh one for each candidate.
    const QDeadlineTimer overall(m_transferMs);
    for (const xcb_atom_t target : m_session.atoms(candidates)) {
        const X11SelectionReader::Result answer = m_reader.convert(m_clipboard, target, m_time, m_transferMs, overall);
        switch (answer.status) {
        case X11SelectionReader::Status::ok:
            return answer.bytes;
        case X11SelectionReader::Status::timedOut:
            m_silent = true;
            return std::nullopt;
        case X11SelectionReader::Status::tooLarge:
            m_tooLarge = true;
            return std::nullopt;
        // The owner did answer, so the next candidate may still work; a time-out or an oversized
        // answer ends the search.
        case X11SelectionReader::Status::refused:
        case X11SelectionReader::Status::failed:
            break;
        }
    }
    return std::nullopt;
}

#pragma once

#include "Platform/PasteboardContents.h"
#include "Platform/X11/X11SelectionReader.h"
#include "Platform/X11/X11Session.h"

#include <xcb/xcb.h>

// The CLIPBOARD owner's contents on a connection of its own, for a thread that may wait on a slow owner.
// The target list is asked for once; an owner that misses a deadline is not asked again.
class X11ClipboardContents final : public PasteboardContents {
public:
    // answerMs bounds the wait for the target list, transferMs one read of data, maxBytes its size.
    X11ClipboardContents(int answerMs, int transferMs, qsizetype maxBytes);

    std::optional<QStringList> types() override;
    std::optional<QByteArray> data(const QString& type) override;
    bool tooLarge() const override { return m_tooLarge; }

private:
    const std::optional<QStringList>& targets();

    int m_answerMs;
    int m_transferMs;
    X11Session m_session;
    X11SelectionReader m_reader;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targetsAtom = XCB_NONE;
    xcb_window_t m_owner = XCB_NONE;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;

    bool m_listAsked = false;
    std::optional<QStringList> m_targets;
    bool m_silent = false;
    bool m_tooLarge = false;
};

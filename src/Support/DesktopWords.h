#pragma once

#include "Support/AppLanguage.h"

#include <QString>

// The interface texts were first written for another desktop and name its things: "this Mac", its
// settings application, its pasteboard markers. Two of them also promise that nothing at all is sent,
// which usage statistics (on by default) make untrue; what holds is that what you copy never leaves the
// computer. Views draw the texts with the words of this desktop; the language tables keep theirs.
class DesktopWords {
public:
    DesktopWords() = delete;

    // text, a table text of language, with each phrase of the other desktop in this desktop's words:
    // this computer, your computers, the help page for this desktop, the markers honoured here. Other
    // text stays as it is.
    static QString native(const QString& text, AppLanguage language);
};

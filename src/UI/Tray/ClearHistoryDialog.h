#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class HistoryStore;
class L10n;

// The question before the history is cleared: keep the pinned entries, clear everything, or cancel.
class ClearHistoryDialog {
public:
    ClearHistoryDialog() = delete;

    struct Alert {
        QString title;
        QString body;
        QStringList buttons; // in order: keep pins (the default), everything, cancel
    };
    // Shows the alert and answers the index of the chosen button; anything else means none was chosen.
    using Presenter = std::function<int(const Alert&)>;

    // Asks through a modal message box and clears the shared history.
    static void present();
    static void present(HistoryStore& history, const L10n& l10n, const Presenter& presenter);

    // The texts in the current interface language.
    static Alert alert(const L10n& l10n);
    // A modal warning box: Return picks the first button, Escape the last.
    static int runMessageBox(const Alert& alert);
};

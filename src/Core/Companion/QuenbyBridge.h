#pragma once

#include "Core/ClipItem.h"
#include "Core/Companion/CompanionState.h"
#include "Platform/Scheduler.h"
#include "Platform/SystemLog.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class CompanionConnection;
class HistoryStore;
class L10n;
struct WidgetMessage;

// The link to the companion widget host: while its socket is there, publishes the recent entries and the
// action that opens the palette, sends that state again at every change of the recent entries and every
// kTickMs, and carries out the companion's commands. While the companion is absent it only looks for its
// socket every kTickMs. Commands that come while one is being carried out (until a later turn of the loop)
// wait, and only the newest of them is carried out then, so a flood of them costs one palette opening or
// one paste per turn at most. Main thread only.
class QuenbyBridge : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 6000;
    static constexpr qsizetype kLoggedTextLength = 200;

    struct Dependencies {
        HistoryStore& history;
        const L10n& l10n;
        Clock& clock;
        Scheduler& scheduler;
        // Where the companion listens: the Application Support folder's "Quenbyhurst/bridge.sock".
        QString socketPath;
        QString appID;
        // The palette's pick: pastes or copies the entry by the stored choices.
        std::function<void(const ClipItem& item, bool copyOverride, bool plainOverride)> confirm;
        std::function<void(const QString& trigger)> showPalette;
        // Where a refused socket is reported: its reason names the user's folders and another uid, so it goes
        // to the system log, never to the debug log that tester mode uploads.
        std::function<void(const QString& line)> systemLog = SystemLog::write;
    };

    explicit QuenbyBridge(Dependencies dependencies, QObject* parent = nullptr);
    ~QuenbyBridge() override;

    // Once, at launch; the bridge then runs for the life of the process.
    void start();

    bool isConnected() const { return m_connection != nullptr; }
    std::optional<AppLanguage> hostLanguage() const { return m_state.hostLanguage(); }

private:
    void tick();
    void connectIfPossible();
    void declareIfChanged(bool force);
    void send(const WidgetMessage& message);
    void disconnect();
    void consume(QByteArrayView line);
    void handle(const WidgetMessage& message);
    struct Command {
        std::optional<QString> actionId;
        std::optional<QString> itemId;
    };
    // The entry a command names, if the history holds it.
    const ClipItem* entryFor(const Command& command) const;
    void carryOut(const Command& command);
    void log(const QString& line);

    Dependencies m_deps;
    CompanionState m_state;
    CompanionConnection* m_connection = nullptr;
    QList<QUuid> m_lastSentIDs;
    std::optional<Scheduler::TaskID> m_retryTimer;
    // Why the last connection was refused, logged once until that changes or a connection succeeds.
    QString m_loggedRefusal;
    // A command is being carried out until the loop has come round once after it; the newest that came
    // meanwhile waits here.
    bool m_carryingOut = false;
    std::optional<Command> m_nextCommand;
};

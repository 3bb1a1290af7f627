#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One crash of an earlier run of this application, as the diagnostics service hands it over.
struct CrashDiagnostic {
    QString osVersion;         // of the run that crashed
    QString arch;              // of the run that crashed
    QByteArray callStackTree;  // JSON text: the crashed thread's frames, each frame's caller in its "subFrames"
    std::optional<int> signal; // the signal that ended the run
    std::optional<QString> terminationReason; // the signal's name ("SIGSEGV")
};

// What one delivery holds; a payload may hold no crash at all.
struct DiagnosticPayload {
    QList<CrashDiagnostic> crashDiagnostics;
};

// The system's crash-diagnostics service: it keeps what earlier runs left when they crashed and hands it
// to a subscriber once, off the main thread.
class CrashDiagnostics {
public:
    class Subscriber {
    public:
        virtual ~Subscriber() = default;
        // Called on a worker thread; what it is given is no longer kept once it returns.
        virtual void didReceive(const QList<DiagnosticPayload>& payloads) = 0;
    };

    virtual ~CrashDiagnostics() = default;
    // The subscriber must outlive the service (or the delivery under way).
    virtual void addSubscriber(Subscriber* subscriber) = 0;
};

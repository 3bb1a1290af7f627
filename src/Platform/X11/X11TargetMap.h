#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// How pasteboard types travel as X selection targets (docs/PLATFORM.md). A target that maps to no
// pasteboard type keeps its own name, so contents the application does not understand still survive a
// snapshot and a write.
class X11TargetMap {
public:
    // The X targets that carry a pasteboard type, best first; an unmapped type is its own target.
    static QStringList targetsFor(const QString& type);
    // The pasteboard type an X target carries; none for pseudo-targets and legacy text encodings.
    static std::optional<QString> typeFor(const QString& target);
    // The pasteboard types an owner's target list offers, in the owner's order, each once.
    static QStringList typesFor(const QStringList& targets);

    // Targets that ask the owner to do something rather than hand over data: never requested.
    static bool isPseudoTarget(const QString& target);
    // Types whose presence is the message; their data is never read.
    static bool isMarker(const QString& type);

    // What the owner puts in the requestor's property for one target of a written type.
    static QByteArray servedBytes(const QString& type, const QString& target, const QByteArray& bytes);
    // The property format (8, 16 or 32 bits per item) a target is served with.
    static int servedFormat(const QString& target);
};

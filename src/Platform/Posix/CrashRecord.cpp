/*
 * Turns the JSON bytes of a crash record into a CrashDiagnostic, checking type and size of the
 * fields it uses before it takes them over. parse() checks the outer fields, has callStackTree()
 * nest the flat frame list through treeFrame(), and gives up on the whole record as soon as one
 * part does not fit. No partial diagnostic comes out.
 */
#include "Platform/Posix/CrashRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>

namespace {
// Bounds the nesting of the tree as well, since every frame sits inside the one before it.
constexpr qsizetype kMaxFrames = 256;
// Counted in UTF-16 units, as QString::size() does.
constexpr qsizetype kMaxText = 512;

bool isWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Up to 2^53 a double holds every whole number exactly; above that, an address could silently
    // change to a neighbouring one.
    return d >= 0 && d <= 9007199254740992.0 && std::floor(d) == d;
}

bool isShortString(const QJsonValue& value)
{
    return value.isString() && value.toString().size() <= kMaxText;
}

std::optional<QString> signalName(int number)
{
    // Gives null for a number without a name, so such a record is rejected; 11 gives "SEGV" on
    // Linux and so "SIGSEGV".
    const char* abbreviation = sigabbrev_np(number);
    if (!abbreviation)
        return std::nullopt;
    return QStringLiteral("SIG") + QString::fromLatin1(abbreviation);
}

// One frame of the record as a frame of the tree, without its callers yet.
std::optional<QJsonObject> treeFrame(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject in = value.toObject();
    if (!isWholeNumber(in.value(QLatin1String("address"))))
        return std::nullopt;
    QJsonObject out;
    out.insert(QStringLiteral("address"), in.value(QLatin1String("address")));
    // The module keys come together or not at all: once binaryName is there, buildID and offset
    // must be valid too. A frame outside any known module has just its address.
    const bool hasModule = in.contains(QLatin1String("binaryName"));
    if (hasModule) {
        if (!isShortString(in.value(QLatin1String("binaryName"))) ||
            !isShortString(in.value(QLatin1String("buildID"))) || !isWholeNumber(in.value(QLatin1String("offset"))))
            return std::nullopt;
        for (const char* key : {"binaryName", "buildID", "offset"})
            out.insert(QLatin1String(key), in.value(QLatin1String(key)));
    }
    return out;
}

// The frames from the interrupted one down to the outermost, as a tree whose root is the interrupted frame.
std::optional<QJsonObject> callStackTree(const QJsonArray& frames)
{
    // Built from the outermost frame inwards: for frames A, B, C, with A interrupted, C gets no
    // subFrames, B takes C and A takes B, which makes A the root. An empty list gives a valid tree
    // without root frames.
    std::optional<QJsonObject> callers;
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        std::optional<QJsonObject> frame = treeFrame(frames.at(i));
        if (!frame)
            return std::nullopt;
        frame->insert(QStringLiteral("sampleCount"), 1);
        frame->insert(QStringLiteral("subFrames"), callers ? QJsonArray{*callers} : QJsonArray{});
        callers = std::move(frame);
    }
    QJsonObject thread;
    thread.insert(QStringLiteral("threadAttributed"), true);
    thread.insert(QStringLiteral("callStackRootFrames"), callers ? QJsonArray{*callers} : QJsonArray{});
    QJsonObject tree;
    tree.insert(QStringLiteral("callStackPerThread"), true);
    tree.insert(QStringLiteral("callStacks"), QJsonArray{thread});
    return tree;
}
} // namespace

namespace CrashRecord {
std::optional<CrashDiagnostic> parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    const QJsonValue signal = record.value(QLatin1String("signal"));
    const QJsonValue frames = record.value(QLatin1String("frames"));
    // A missing key reads as an undefined value, which fails these tests just as a wrong type
    // does.
    if (record.value(QLatin1String("format")) != QJsonValue(1) || !isWholeNumber(signal) ||
        !isShortString(record.value(QLatin1String("osVersion"))) ||
        !isShortString(record.value(QLatin1String("arch"))) || !frames.isArray() ||
        frames.toArray().size() > kMaxFrames)
        return std::nullopt;
    // A number too large for int turns into 0 here, which has no signal name, so the record is
    // dropped below.
    const int number = signal.toInt();
    const std::optional<QString> name = signalName(number);
    const std::optional<QJsonObject> tree = callStackTree(frames.toArray());
    if (!name || !tree)
        return std::nullopt;

    CrashDiagnostic diagnostic;
    diagnostic.osVersion = record.value(QLatin1String("osVersion")).toString();
    diagnostic.arch = record.value(QLatin1String("arch")).toString();
    diagnostic.callStackTree = QJsonDocument(*tree).toJson(QJsonDocument::Compact);
    diagnostic.signal = number;
    diagnostic.terminationReason = name;
    return diagnostic;
}
} // namespace CrashRecord

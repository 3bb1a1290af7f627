// Another process for the keychain tests, so each can have a session bus of its own: runs the keychain
// operations given as arguments on its main thread, in order, and prints one line for each:
//   get KEY            "get <value or (none)> <milliseconds>"
//   set KEY VALUE      "set <milliseconds>"
//   remove KEY         "remove <milliseconds>"
// The first argument is the service.
#include "Core/Online/Keychain.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {
void report(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    QtKeychainBackend backend;
    Keychain keychain(backend, args.takeFirst());
    while (!args.isEmpty()) {
        const QString op = args.takeFirst();
        if (args.isEmpty())
            return 2;
        const QString key = args.takeFirst();
        QElapsedTimer timer;
        timer.start();
        if (op == QLatin1String("get")) {
            const auto value = keychain.get(key);
            report(QStringLiteral("get %1 %2").arg(value.value_or(QStringLiteral("(none)"))).arg(timer.elapsed()));
        } else if (op == QLatin1String("set") && !args.isEmpty()) {
            keychain.set(args.takeFirst(), key);
            report(QStringLiteral("set %1").arg(timer.elapsed()));
        } else if (op == QLatin1String("remove")) {
            keychain.remove(key);
            report(QStringLiteral("remove %1").arg(timer.elapsed()));
        } else {
            return 2;
        }
    }
    return 0;
}

#include "Platform/SystemLog.h"

#include <cstdio>
#include <syslog.h>
#include <unistd.h>

namespace SystemLog {
void write(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    // The text is data: never a format string.
    syslog(LOG_USER | LOG_NOTICE, "%s", bytes.constData());
    if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "%s\n", bytes.constData());
}
} // namespace SystemLog

#pragma once

#include <QString>

// One line to the system log (syslog), and to stderr when stderr is a terminal.
namespace SystemLog {
void write(const QString& line);
}

#pragma once

#include "Platform/CrashDiagnostics.h"

#include <QByteArray>

#include <optional>

// Reads one record that CrashSignalHandler wrote. A record that is cut short, damaged or not ours gives none.
namespace CrashRecord {
std::optional<CrashDiagnostic> parse(const QByteArray& bytes);
} // namespace CrashRecord

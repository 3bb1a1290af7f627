#pragma once

#include <QString>
#include <QStringList>

// The "text" of every entry of a "history.json" on disk, in order; empty when the file cannot be read.
QStringList textsIn(const QString& historyFile);

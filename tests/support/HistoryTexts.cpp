/*
 * Parses the file as a JSON array and takes each element's "text"; an element without such a
 * string still adds an empty one, so positions match the array.
 */
#include "support/HistoryTexts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QStringList textsIn(const QString& historyFile)
{
    QFile f(historyFile);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).array())
        out << v.toObject().value(QStringLiteral("text")).toString();
    return out;
}

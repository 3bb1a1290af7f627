/*
 * Fills %d, %@ and positioned forms such as %2$@ in one pass from left to right. Inserted
 * arguments are not scanned again, so a percent sign in them stays as it is.
 */
#include "Support/Placeholders.h"

#include <optional>

QString Placeholders::fill(const QString& text, const QStringList& arguments)
{
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'%' || i + 1 >= n) {
            result.append(c);
            continue;
        }
        if (text.at(i + 1) == u'%') {
            result.append(u'%');
            ++i;
            continue;
        }
        // Optional position: digits followed by '$'.
        qsizetype j = i + 1;
        std::optional<qsizetype> position;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
            ++j;
        if (j > i + 1 && j < n && text.at(j) == u'$') {
            // Positions count from 1: "%2$@" takes arguments[1].
            position = QStringView(text).mid(i + 1, j - i - 1).toLongLong() - 1;
            ++j;
        } else {
            // Digits without a "$" are no position; going back makes "%5d" stay as written.
            j = i + 1;
        }
        if (j >= n || (text.at(j) != u'd' && text.at(j) != u'@')) {
            result.append(c);
            continue;
        }
        // Only unpositioned placeholders advance next, so in "%2$@ %@" the second one takes
        // arguments[0].
        const qsizetype index = position ? *position : next++;
        // A placeholder with no matching argument, "%0$d" included, is kept as written.
        if (index >= 0 && index < arguments.size())
            result.append(arguments.at(index));
        else
            result.append(QStringView(text).mid(i, j - i + 1));
        i = j;
    }
    return result;
}

QString Placeholders::fill(const QString& text, qint64 number)
{
    return fill(text, QStringList{QString::number(number)});
}

QString Placeholders::fill(const QString& text, const QString& argument)
{
    return fill(text, QStringList{argument});
}

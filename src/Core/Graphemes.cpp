#include "Core/Graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
QTextBoundaryFinder finderFor(QStringView text)
{
    return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
}

QString leftOfWhole(const QString& text, qsizetype n)
{
    QTextBoundaryFinder finder = finderFor(text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}
} // namespace

namespace Graphemes {
qsizetype count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder = finderFor(text);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString left(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    // Every character is at least one code unit: a text this short cannot hold more than n.
    if (text.size() <= n)
        return text;
    // The finder analyses the whole text it is given, so look at a prefix first. A break before the prefix's
    // end depends only on what comes before it and the character after it, both inside the prefix; only a
    // count that reaches the prefix's end needs the whole text.
    const qsizetype prefix = std::min<qsizetype>(text.size(), 4 * n + 64);
    QTextBoundaryFinder finder = finderFor(QStringView(text).left(prefix));
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1 || next == prefix) {
            if (prefix == text.size())
                return next == -1 ? text : text.left(next);
            return leftOfWhole(text, n);
        }
        end = next;
    }
    return text.left(end);
}

bool isBoundary(QStringView text, qsizetype pos)
{
    if (pos <= 0 || pos >= text.size())
        return pos == 0 || pos == text.size();
    QTextBoundaryFinder finder = finderFor(text);
    finder.setPosition(pos);
    return finder.isAtBoundary();
}
} // namespace Graphemes

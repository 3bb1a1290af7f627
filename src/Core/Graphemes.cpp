#include "Core/Graphemes.h"

#include <QTextBoundaryFinder>

namespace {
QTextBoundaryFinder finderFor(QStringView text)
{
    return QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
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

bool isBoundary(QStringView text, qsizetype pos)
{
    if (pos <= 0 || pos >= text.size())
        return pos == 0 || pos == text.size();
    QTextBoundaryFinder finder = finderFor(text);
    finder.setPosition(pos);
    return finder.isAtBoundary();
}
} // namespace Graphemes

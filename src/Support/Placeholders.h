#pragma once

#include <QString>
#include <QStringList>

// Fills the printf-style placeholders of an interface text by substitution, so that a translated text is
// never used as a format. "%d" and "%@" take the arguments in order, "%1$d" and "%1$@" by position, and
// "%%" is a percent sign. A placeholder without its argument, or any other "%" sequence, stays as it is.
class Placeholders {
public:
    static QString fill(const QString& text, const QStringList& arguments);
    static QString fill(const QString& text, qint64 number);
    static QString fill(const QString& text, const QString& argument);
};

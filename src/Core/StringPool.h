#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

// One shared copy of each string that many history entries carry (the source application's identifier and
// name), so ten thousand entries from a handful of applications hold a handful of strings.
class StringPool {
public:
    QString fromUtf8(QByteArrayView utf8);
    QString shared(const QString& text);

private:
    QHash<QByteArray, QString> m_strings; // by UTF-8 form
};

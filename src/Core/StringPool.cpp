#include "Core/StringPool.h"

QString StringPool::fromUtf8(QByteArrayView utf8)
{
    // Looked up without a copy of the bytes; only a new string is stored.
    const auto found = m_strings.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (found != m_strings.cend())
        return *found;
    QString text = QString::fromUtf8(utf8);
    m_strings.insert(utf8.toByteArray(), text);
    return text;
}

QString StringPool::shared(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto found = m_strings.constFind(utf8);
    // A lone surrogate has no UTF-8 form of its own: such a text is kept as it is.
    if (found == m_strings.cend())
        m_strings.insert(utf8, text);
    else if (*found == text)
        return *found;
    return text;
}

#include "Support/IsolatedText.h"

namespace {
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// Characters that change the order or the lines in which the others are drawn.
bool reorders(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    switch (QChar::direction(c)) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        break;
    }
    // The marks: invisible letters of one direction, which move the neutral characters beside them.
    return c == 0x200E || c == 0x200F || c == 0x061C;
}
} // namespace

QString IsolatedText::of(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QChar(kFirstStrongIsolate);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (reorders(c))
            out += QStringLiteral("\\u{%1}").arg(quint32(c), 4, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    out += QChar(kPopDirectionalIsolate);
    return out;
}

#include "Core/Utf8.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>

TEST(Utf8, AcceptsWellFormedTextOnly)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII longer than a word", "sixteen bytes ok and then more", true},
        {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", true},
        {"after a long ASCII run", QByteArray(21, 'a') + "\xC3\xA9", true},
        {"noncharacter U+FFFE", "\xEF\xBF\xBE", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL", QByteArray(1, '\0'), true},
        {"lone continuation byte", "a\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE2\x82", false},
        {"cut short after a long ASCII run", QByteArray(17, 'b') + "\xF0\x9F\x98", false},
        {"a lead byte without its continuation", "\xC3(", false},
        {"0xFF", "\xFF", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::isValid(c.bytes), c.valid) << c.name;
        // Qt's decoder, which read the history before, draws the same line.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(decoder(c.bytes));
        EXPECT_EQ(!decoder.hasError(), c.valid) << c.name;
        const bool ascii = std::all_of(c.bytes.begin(), c.bytes.end(), [](char b) { return (b & 0x80) == 0; });
        EXPECT_EQ(Utf8::isAscii(c.bytes), ascii) << c.name;
    }
}

TEST(Utf8, WritesALoneSurrogateAsTheReplacementCharacter)
{
    QString text = QStringLiteral("a\u00E9\U0001F600");
    text.append(QChar(0xD800));
    text.append(u'b');
    text.append(QChar(0xDC00));
    EXPECT_EQ(Utf8::fromText(text), QByteArray("a\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"
                                               "b\xEF\xBF\xBD"));
    EXPECT_EQ(Utf8::fromText(QString()), QByteArray());
    const QString plain = QStringLiteral("plain \u65E5\u672C");
    EXPECT_EQ(Utf8::fromText(plain), plain.toUtf8());
}

#include "Core/ClipCapture.h"

#include <gtest/gtest.h>

TEST(ClipCapture, ByteSizeCountsUtf8TextAndDataButNotPathsOrColour)
{
    // Text counts as UTF-8, not as characters: the first word has four characters, but its
    // accented letter takes two bytes, so 5 + 100 bytes of rich text give 105. Two characters of
    // three bytes each give 6, and 7 + 9 bytes of data give 16. Designated initialisers have to
    // follow the order in which ClipCapture declares its members.
    const struct {
        const char* name;
        ClipCapture capture;
        qint64 expected;
    } cases[] = {
        {"empty", ClipCapture{}, 0},
        {"five-byte text with 100 bytes of rtf",
         ClipCapture{.text = QStringLiteral("h\u00E9ll"), .rtfData = QByteArray(100, 'r')}, 105},
        {"multi-byte text", ClipCapture{.text = QStringLiteral("\u65E5\u672C")}, 6},
        {"html and image",
         ClipCapture{.kind = ClipKind::image, .htmlData = QByteArray(7, 'h'), .imageData = QByteArray(9, 'i')}, 16},
        {"paths, colour and app are free",
         ClipCapture{.kind = ClipKind::file,
                     .fileURLs = QStringList{QStringLiteral("/a/very/long/path")},
                     .colorHex = QStringLiteral("#AABBCC"),
                     .sourceAppBundleID = QStringLiteral("org.example.App"),
                     .sourceAppName = QStringLiteral("App")},
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.capture.byteSize(), c.expected) << c.name;
}

TEST(ClipCapture, ContentHashFeedsKindTextImageAndJoinedPathsOnly)
{
    const struct {
        const char* name;
        ClipCapture capture;
        const char* sha256;
    } cases[] = {
        {"text abc hashes textabc", ClipCapture{.text = QStringLiteral("abc")},
         "079c78de91949fcda96e4e0c8427e71e4dc90fe78da365a3340a247df7053ff8"},
        {"rich text, html, colour and app do not count",
         ClipCapture{.text = QStringLiteral("abc"),
                     .rtfData = QByteArray("{\\rtf1}"),
                     .htmlData = QByteArray("<b>abc</b>"),
                     .colorHex = QStringLiteral("#000000"),
                     .sourceAppBundleID = QStringLiteral("a"),
                     .sourceAppName = QStringLiteral("A")},
         "079c78de91949fcda96e4e0c8427e71e4dc90fe78da365a3340a247df7053ff8"},
        {"an empty text adds nothing", ClipCapture{.text = QString()},
         "982d9e3eb996f559e633f4d194def3761d909f5a3b647d1a851fead67c32c9d1"},
        {"text is fed as UTF-8", ClipCapture{.text = QStringLiteral("h\u00E9llo")},
         "48f0d7e5f6db6330354b92e70f996f671dbc765bc08731044c2577d9233b4936"},
        {"image bytes", ClipCapture{.kind = ClipKind::image, .imageData = QByteArray("\x89PNG")},
         "09a545dae083fe51059bf5688b2421b8b06991258823fd457897571351a138fb"},
        {"paths joined by a line feed",
         ClipCapture{.kind = ClipKind::file,
                     .fileURLs = QStringList{QStringLiteral("/a/b.txt"), QStringLiteral("/c/d.png")}},
         "a72299ecc15fc87834803089987aceb915fdb88d55b9d7a54f1dd44fa4028ce4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.capture.contentHash().toString(), QLatin1String(c.sha256)) << c.name;

    const ClipCapture text{.kind = ClipKind::text, .text = QStringLiteral("https://example.org")};
    const ClipCapture link{.kind = ClipKind::link, .text = QStringLiteral("https://example.org")};
    EXPECT_NE(text.contentHash(), link.contentHash());
    const ClipCapture shortColour{
        .kind = ClipKind::color, .text = QStringLiteral("#abc"), .colorHex = QStringLiteral("#AABBCC")};
    const ClipCapture longColour{
        .kind = ClipKind::color, .text = QStringLiteral("#AABBCC"), .colorHex = QStringLiteral("#AABBCC")};
    EXPECT_NE(shortColour.contentHash(), longColour.contentHash());
}

#pragma once

#include "Core/ClipItem.h"
#include "UI/Palette/PaletteSources.h"

#include <QWidget>

#include <optional>

class CapsuleLabel;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The right side of the palette: the selected entry in full (text, image, file list or colour) above a
// meta line with the source application, the date of the copy, a kind badge and a size text. Read-only;
// only a text can be selected with the mouse. Everything it shows from the entry is plain text.
class PreviewPane : public QWidget {
public:
    // Texts longer than this many characters are cut before they reach the text view.
    static constexpr qsizetype textLimit = 10'000;

    explicit PreviewPane(const PaletteSources& sources, QWidget* parent = nullptr);

    // None leaves the pane blank.
    void setItem(const std::optional<ClipItem>& item);
    const std::optional<ClipItem>& item() const { return m_item; }
    // Draws every text again in the current interface language.
    void retranslate();

    // The text shown for a text or link entry: its inline text, whole up to textLimit characters, else cut
    // there and ended with " …". A text kept in its own file shows its inline part without the suffix.
    static QString previewText(const ClipItem& item);
    // "1920 × 1080 px" for an image, "%d files" for files, "%d characters" for the others.
    QString sizeInfo(const ClipItem& item) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showContent(const ClipItem& item);
    void showMeta(const ClipItem& item);
    void applyAppearance();

    PaletteSources m_sources;
    std::optional<ClipItem> m_item;

    QWidget* m_body;
    QStackedWidget* m_content;
    QPlainTextEdit* m_text;
    QWidget* m_image;
    QScrollArea* m_filesArea;
    QWidget* m_files;
    QVBoxLayout* m_filesLayout;
    QWidget* m_colour;
    QWidget* m_swatch;
    QLabel* m_colourText;

    QLabel* m_appIcon;
    QLabel* m_appName;
    QLabel* m_date;
    CapsuleLabel* m_badge;
    QLabel* m_size;
};

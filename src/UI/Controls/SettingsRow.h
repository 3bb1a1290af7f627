#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// One settings row: a title with an optional subtitle under it on the leading side and the row's
// control on the trailing side.
class SettingsRow : public QWidget {
public:
    // control may be null (a row with text only); the row takes ownership of it.
    SettingsRow(const QString& title, const std::optional<QString>& subtitle, QFont::Weight titleWeight,
                QWidget* control, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // No subtitle hides the second line.
    void setSubtitle(const std::optional<QString>& subtitle);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* textColumn() const { return m_column; }
    QWidget* control() const { return m_control; }

    static constexpr int minimumTextWidth = 180;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QWidget* m_column;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_control;
};

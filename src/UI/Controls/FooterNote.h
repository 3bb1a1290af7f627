#pragma once

#include <QColor>
#include <QLabel>

#include <optional>

// The note under a pane's cards: small text in the tint when one is given, else in the tertiary colour.
class FooterNote : public QLabel {
public:
    explicit FooterNote(const QString& text, const std::optional<QColor>& tint = std::nullopt,
                        QWidget* parent = nullptr);

    void setTint(const std::optional<QColor>& tint);
    const std::optional<QColor>& tint() const { return m_tint; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    std::optional<QColor> m_tint;
};

#pragma once

#include <QWidget>

class QLabel;

// What the palette shows in place of its list: a large symbol, a title and a centred body text.
class PaletteEmptyState : public QWidget {
public:
    explicit PaletteEmptyState(QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& title, const QString& body);
    QString symbol() const { return m_symbol; }
    QString title() const;
    QString body() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyAppearance();

    QString m_symbol;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_body;
};

/*
 * Sets up the palette's top-level tool window at its starting size, with a layout without margins
 * that setContent fills with the given widget.
 */
#include "UI/Palette/PalettePanel.h"

#include <QVBoxLayout>

PalettePanel::PalettePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Tovanelle"));
    resize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PalettePanel::setContent(QWidget* content)
{
    layout()->addWidget(content);
}

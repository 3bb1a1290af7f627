#pragma once

#include <QWidget>

// The palette's window: frameless, above other windows, left out of the task bar. It takes the keyboard
// when shown; the controller hands the focus back to the window that was active before.
class PalettePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 440;

    explicit PalettePanel(QWidget* parent = nullptr);

    // Puts content in as the panel's only child, filling it.
    void setContent(QWidget* content);
};

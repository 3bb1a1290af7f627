#pragma once

#include <QObject>
#include <QPalette>

// Dark appearance is read from the palette: a dark window colour means a dark desktop theme.
bool isDark(const QPalette& palette);

// The application-wide light/dark state, for code that draws outside a widget's own palette (the tray
// icon, pixmaps made ahead of time). Widgets read isDark(palette()) and re-apply on QEvent::PaletteChange.
class Appearance : public QObject {
    Q_OBJECT
public:
    // The run's appearance, as the composition root registered it.
    static Appearance& shared();
    // Registers the run's appearance (not owned); nullptr unregisters it.
    static void setShared(Appearance* appearance);
    // Watches the application object; needs a running QGuiApplication.
    explicit Appearance(QObject* parent = nullptr);

    bool isDark() const { return m_dark; }

signals:
    void changed(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_dark = false;
};

#pragma once

#include "UI/Onboarding/Kit/OKStep.h"
#include "UI/Onboarding/Kit/OKStrings.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OKHeightReader;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The whole onboarding window: the current page in a scroll area that grows with it up to a limit, and a
// footer with the primary button (or, while a permission page waits, the waiting dots and the skip link),
// the back link and the page dots. Polls a permission page once a second and moves on by itself when the
// permission arrives while the page waits, unless the page was pinned.
class OKRootView : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QList<OKStep> steps; // at least one
        OKStrings strings;
        bool pinned = false;
        qreal maxContentHeight = 860;
        std::function<void(qreal)> onHeight; // the view's whole natural height, whenever it changes
        std::function<void()> onFinish;      // the last page's primary action completed
        int index = 0;
    };

    static constexpr int kWidth = 360;

    explicit OKRootView(Config config, QWidget* parent = nullptr);

    int index() const { return m_index; }
    bool grantedOnArrival() const { return m_grantedOnArrival; }
    int tick() const { return m_tick; }
    qreal contentHeight() const { return m_contentHeight; }
    qreal footerHeight() const { return m_footerHeight; }
    bool waitingForGrant() const;
    QString primaryTitle() const;
    // The scroll area's height and whether it scrolls, as laid out now.
    int scrollHeight() const;
    bool scrolls() const;
    // The footer's controls as drawn now; null when absent.
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* secondaryButton() const { return m_secondary; }
    QPushButton* backButton() const { return m_back; }

    // One firing of the one-second timer.
    void onTick();
    // Moves to the next page, or finishes on the last.
    void advance();
    // Draws the current page again, its texts looked up anew (a new interface language); the keyboard
    // stays on the control at the same place in the tab order.
    void redraw();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const OKStep& step() const { return m_config.steps[m_index]; }
    void setIndex(int index);
    void arrive();
    void draw();
    void drawContent();
    void drawFooter();
    void layOut();
    void pressPrimary();
    void pressSecondary();
    void pressDefault();
    void takeDefaultFocus();
    QList<QWidget*> focusStops() const;

    Config m_config;
    int m_index = 0;
    bool m_grantedOnArrival = false;
    qreal m_contentHeight = 0;
    qreal m_footerHeight = 0;
    int m_tick = 0;
    qreal m_reportedHeight = -1;
    // What the current step's requirement said when the page was last drawn.
    std::optional<bool> m_drawnGranted;

    QVBoxLayout* m_stack;
    QScrollArea* m_scroll;
    QWidget* m_footer = nullptr;
    QPointer<QWidget> m_page;
    QPushButton* m_primary = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_secondary = nullptr;
    QPushButton* m_back = nullptr;
    QTimer* m_timer;
};

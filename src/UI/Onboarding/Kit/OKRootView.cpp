#include "UI/Onboarding/Kit/OKRootView.h"

#include "UI/Controls/Appearance.h"
#include "UI/Controls/Style.h"
#include "UI/Onboarding/Kit/OKHeightReader.h"
#include "UI/Onboarding/Kit/OKLinkButton.h"
#include "UI/Onboarding/Kit/OKPageDots.h"
#include "UI/Onboarding/Kit/OKPrimaryButton.h"
#include "UI/Onboarding/Kit/OKWaitingDots.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

OKRootView::OKRootView(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_index(m_config.index), m_stack(new QVBoxLayout(this)),
      m_scroll(new QScrollArea), m_timer(new QTimer(this))
{
    setFixedWidth(kWidth);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->setSizeConstraint(QLayout::SetNoConstraint);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Not a stop of its own: Tab goes to the controls, and the area scrolls to the one it reaches.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_stack->addWidget(m_scroll);
    // Return presses the page's primary button wherever the keyboard is, as a default button answers it;
    // Space presses the focused control.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &OKRootView::pressDefault);
    }
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &OKRootView::onTick);
    m_timer->start();
    arrive();
    draw();
}

bool OKRootView::waitingForGrant() const
{
    // A step without a check has nothing to wait for. Once the check turns true this is false, and
    // the next draw brings the primary button.
    const OKStep& s = step();
    return s.kind == OKStep::Kind::permissions && !m_grantedOnArrival && s.requiredGranted && !s.requiredGranted();
}

QString OKRootView::primaryTitle() const
{
    if (step().primaryTitle)
        return step().primaryTitle();
    return step().kind == OKStep::Kind::consent ? m_config.strings.startTitle() : m_config.strings.continueTitle();
}

int OKRootView::scrollHeight() const
{
    return m_scroll->height();
}

bool OKRootView::scrolls() const
{
    // Read back from the policy that layOut() sets, so it describes the last layout.
    return m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void OKRootView::onTick()
{
    if (step().kind != OKStep::Kind::permissions)
        return;
    ++m_tick;
    // The page shows the requirement's state; it is drawn again only when that state moved, so a waiting
    // page costs one question a second.
    const std::optional<bool> granted = step().requiredGranted ? std::optional(step().requiredGranted()) : std::nullopt;
    // Without a check both sides are empty and equal, so such a page is not redrawn here.
    if (granted != m_drawnGranted)
        draw();
    // A page that was already granted on arrival waits for its button; otherwise going back to it
    // would throw the user forward again within a second. Pinning stops only this automatic step,
    // not the buttons.
    if (m_config.pinned || m_grantedOnArrival)
        return;
    if (granted.value_or(false))
        advance();
}

void OKRootView::advance()
{
    // With four steps, index 2 moves on to 3, and index 3 finishes.
    if (m_index < int(m_config.steps.size()) - 1) {
        setIndex(m_index + 1);
        return;
    }
    // The controller closes the window from here; nothing of this view is touched afterwards.
    const auto finish = m_config.onFinish;
    // Called through a local copy, which outlives m_config if the callback destroys the view.
    if (finish)
        finish();
}

void OKRootView::setIndex(int index)
{
    m_index = index;
    arrive();
    draw();
    // The new page fades in over 0.2 s, easing in and out.
    if (m_page) {
        auto* effect = new QGraphicsOpacityEffect(m_page);
        m_page->setGraphicsEffect(effect);
        // The page owns the effect and the effect owns the fade, so a page replaced halfway takes
        // both with it.
        auto* fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(200);
        fade->setEasingCurve(QEasingCurve::InOutQuad);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        QPointer<QWidget> page = m_page;
        connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
        fade->start();
    }
}

void OKRootView::arrive()
{
    // A missing check counts as granted. Other kinds of step leave the old value in place, so
    // readers of the flag must test the kind first.
    if (step().kind == OKStep::Kind::permissions)
        m_grantedOnArrival = step().requiredGranted ? step().requiredGranted() : true;
}

void OKRootView::draw()
{
    // Recorded on every draw, so the next tick compares against what the page now shows.
    m_drawnGranted = step().requiredGranted ? std::optional(step().requiredGranted()) : std::nullopt;
    drawContent();
    drawFooter();
    layOut();
}

// The old page and footer may be running the very click that redraws them, so they go on a later turn.
void OKRootView::drawContent()
{
    // Taken out first because setWidget() deletes the widget it replaces at once.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    page->setFixedWidth(kWidth);
    auto* padded = new QVBoxLayout(page);
    padded->setContentsMargins(32, 34, 32, 6);
    padded->setSpacing(0);
    padded->addWidget(step().content());
    // A replaced page lives on until its deferred deletion and can still report; the test keeps
    // its height from overwriting the new page's.
    auto* reader = new OKHeightReader(page, [this, page](qreal height) {
        if (page != m_page)
            return;
        m_contentHeight = height;
        layOut();
    });
    // Must be set before the page is shown or measured, or the reader's callback would ignore it.
    m_page = page;
    m_scroll->setWidget(page);
    reader->measure();
}

void OKRootView::drawFooter()
{
    if (m_footer) {
        m_stack->removeWidget(m_footer);
        m_footer->hide();
        m_footer->deleteLater();
    }
    m_primary = m_skip = m_secondary = m_back = nullptr;
    const bool dark = isDark(palette());
    auto* footer = new QWidget;
    footer->setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(32, 8, 32, 22);
    column->setSpacing(12);
    if (waitingForGrant()) {
        column->addWidget(new OKWaitingDots(m_config.strings.waiting()));
        if (step().skippable) {
            m_skip = new OKLinkButton(m_config.strings.later(), 11, Style::secondaryLabel(dark), [this] { advance(); });
            column->addWidget(m_skip, 0, Qt::AlignHCenter);
        }
    } else {
        m_primary = new OKPrimaryButton(primaryTitle(), [this] { pressPrimary(); });
        column->addWidget(m_primary);
        if (step().secondaryTitle) {
            m_secondary = new OKLinkButton(step().secondaryTitle(), 11, Style::secondaryLabel(dark),
                                           [this] { pressSecondary(); });
            column->addWidget(m_secondary, 0, Qt::AlignHCenter);
        }
    }
    if (m_index >= 1) {
        m_back = new OKLinkButton(m_config.strings.back(), 11, Style::tertiaryLabel(dark),
                                  [this] { setIndex(m_index - 1); });
        column->addWidget(m_back, 0, Qt::AlignHCenter);
    }
    column->addWidget(new OKPageDots(m_index, int(m_config.steps.size())), 0, Qt::AlignHCenter);
    m_footer = footer;
    m_stack->addWidget(footer);
    // At once, not on the layout's later turn: the keyboard goes to its controls now.
    footer->show();
    auto* reader = new OKHeightReader(footer, [this, footer](qreal height) {
        if (footer != m_footer)
            return;
        m_footerHeight = height;
        layOut();
    });
    reader->measure();
    if (isVisible())
        takeDefaultFocus();
}

// The keyboard starts on the primary button (Space presses it, Tab moves on), else on the page's first control.
void OKRootView::takeDefaultFocus()
{
    if (m_primary) {
        m_primary->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget*> stops = focusStops();
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::OtherFocusReason);
}

void OKRootView::layOut()
{
    // With a maximum of 600 and a footer of 130, 470 is left: a page of 500 scrolls within 470,
    // one of 300 gets 300. The floor of 120 keeps some page visible under a tall footer, even if
    // the total then exceeds the maximum.
    const qreal available = std::max(m_config.maxContentHeight - m_footerHeight, qreal(120));
    // Half a point of slack keeps a rounding difference from bringing up a scroll bar.
    const bool fits = m_contentHeight <= available + 0.5;
    m_scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int height = int(std::min(available, m_contentHeight));
    m_scroll->setFixedHeight(height);
    if (m_page)
        m_page->setFixedHeight(int(m_contentHeight));
    // A page that shrank to fit could otherwise stay scrolled down with no bar to bring it back.
    if (fits)
        m_scroll->verticalScrollBar()->setValue(0);
    const qreal whole = height + m_footerHeight;
    // Only a changed total is reported, so layouts set off by the owner's resizing do not repeat
    // the call.
    if (whole != m_reportedHeight) {
        m_reportedHeight = whole;
        if (m_config.onHeight)
            m_config.onHeight(whole);
    }
}

void OKRootView::pressPrimary()
{
    // An action that returns false keeps the user on this step; a step without an action simply
    // advances.
    if (step().primaryAction && !step().primaryAction())
        return;
    advance();
}

void OKRootView::pressDefault()
{
    if (m_primary && m_primary->isEnabled())
        m_primary->click();
}

// The window's controls that Tab reaches, in its order.
QList<QWidget*> OKRootView::focusStops() const
{
    QList<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
            stops.append(w);
    return stops;
}

void OKRootView::redraw()
{
    const QWidget* focused = QApplication::focusWidget();
    const qsizetype at = focused && isAncestorOf(focused) ? focusStops().indexOf(focused) : -1;
    draw();
    const QList<QWidget*> stops = focusStops();
    if (at >= 0 && at < stops.size())
        stops[at]->setFocus(Qt::OtherFocusReason);
}

void OKRootView::pressSecondary()
{
    // The secondary link follows the same rule, with its own action.
    if (step().secondaryAction && !step().secondaryAction())
        return;
    advance();
}

void OKRootView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are resolved when drawn: a new appearance draws the page again. A window that was closed
    // is only waiting to be deleted.
    if (event->type() == QEvent::PaletteChange && m_footer && isVisible())
        redraw();
}

void OKRootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takeDefaultFocus();
}

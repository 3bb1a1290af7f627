/*
 * Supplies the application's four onboarding pages to the window kit and records the outcome in
 * the settings. show creates the kit when there is none and passes it closures for the steps, the
 * strings and the end of the run; makeSteps builds the pages, whose content closures look up their
 * texts and states whenever a page is drawn. The closures borrow the settings, translations and
 * permissions by reference, so those objects must outlive the kit. When the run ends the kit is
 * released, and a later show starts again with a new one.
 */
#include "UI/Onboarding/OnboardingWindowController.h"

#include "Core/AppSettings.h"
#include "Core/Permissions.h"
#include "Support/KeyNames.h"
#include "Support/L10n.h"
#include "Support/Theme.h"
#include "UI/Controls/Style.h"
#include "UI/Controls/Symbols.h"
#include "UI/Onboarding/Kit/OKConsentRow.h"
#include "UI/Onboarding/Kit/OKDemoCanvas.h"
#include "UI/Onboarding/Kit/OKHintRow.h"
#include "UI/Onboarding/Kit/OKLinkButton.h"
#include "UI/Onboarding/Kit/OKPermissionRow.h"
#include "UI/Onboarding/Kit/OKReadyHeader.h"
#include "UI/Onboarding/Kit/OKStepHeader.h"
#include "UI/Onboarding/Kit/OKWelcomeHeader.h"
#include "UI/Onboarding/Kit/OnboardingKitController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// A white rounded bar of the tutorial's picture.
class Bar : public QWidget {
public:
    Bar(int width, int height, qreal opacity) : m_opacity(opacity) { setFixedSize(width, height); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor white(Qt::white);
        white.setAlphaF(m_opacity);
        // 2.5 is half the height of the 5-point bars, which gives them fully round ends; the
        // 9-point squares only get rounded corners.
        painter.fillPath(Style::continuousRoundedRect(QRectF(rect()), 2.5), white);
    }

private:
    qreal m_opacity;
};

// A search field above a list whose first row is picked.
QWidget* paletteSketch()
{
    auto* sketch = new QWidget;
    auto* column = new QVBoxLayout(sketch);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(7);
    auto* search = new QHBoxLayout;
    search->setSpacing(5);
    auto* glass = new QLabel;
    glass->setPixmap(
        Symbols::pixmap(QStringLiteral("magnifyingglass"), 9, QFont::DemiBold, Qt::white, glass->devicePixelRatioF()));
    search->addWidget(glass, 0, Qt::AlignVCenter);
    search->addWidget(new Bar(60, 5, 0.55), 0, Qt::AlignVCenter);
    search->addStretch();
    column->addLayout(search);
    // The first row stands out by opacity (0.9 and 0.75 against 0.4 and 0.35) and by a longer bar,
    // 88 against 70.
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        row->addWidget(new Bar(9, 9, i == 0 ? 0.9 : 0.4), 0, Qt::AlignVCenter);
        row->addWidget(new Bar(i == 0 ? 88 : 70, 5, i == 0 ? 0.75 : 0.35), 0, Qt::AlignVCenter);
        row->addStretch();
        column->addLayout(row);
    }
    sketch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return sketch;
}
} // namespace

void OnboardingWindowController::DeleteLater::operator()(OnboardingKitController* kit) const
{
    // The kit may be inside its own window handling when it is dropped.
    kit->deleteLater();
}

// m_self holds just this object's address, so sharing it does not keep the controller alive.
// Closures keep a weak pointer to it, and once the controller is destroyed their lock fails
// instead of yielding a dangling address.
OnboardingWindowController::OnboardingWindowController(AppSettings& settings, const L10n& l10n,
                                                       Permissions& permissions)
    : m_settings(settings), m_l10n(l10n), m_permissions(permissions),
      m_self(std::make_shared<OnboardingWindowController*>(this))
{
}

// Not from inside the kit's own handling: the kit and its window go at once, before the steps' closures
// would outlive this controller.
OnboardingWindowController::~OnboardingWindowController()
{
    // release bypasses the deferred deleter, so the kit, its window and the page closures that
    // captured this are gone before any member is destroyed. With no kit this deletes null, which
    // does nothing.
    delete m_kit.release();
}

QString OnboardingWindowController::text(const char* key) const
{
    return KeyNames::string(m_l10n, QString::fromLatin1(key));
}

void OnboardingWindowController::show(bool startAtPermissions)
{
    if (!m_kit) {
        std::weak_ptr<OnboardingWindowController*> weak = m_self;
        AppSettings& settings = m_settings;
        // Serves as both callbacks, so closing the window early counts as completed just as
        // finishing does. The kit calls neither when the application quits, so quitting with the
        // page open does not set the flag here. The setting is written before the lock, so it does
        // not depend on this controller still existing. The reset empties m_kit at once but
        // deletes the kit later, as the call comes from inside it.
        const auto completion = [weak, &settings] {
            settings.setOnboardingCompleted(true);
            if (const auto self = weak.lock())
                (*self)->m_kit.reset();
        };
        const L10n& l10n = m_l10n;
        // Returns a lookup rather than a text, so each call gives the string in the language of
        // that moment. Capturing the bare key pointer works because the callers pass string
        // literals, which live as long as the program.
        const auto string = [&l10n](const char* key) {
            return [&l10n, key] { return l10n.string(QString::fromLatin1(key)); };
        };
        // The step factory yields an empty list if this controller is gone. The empty last
        // argument means that no legacy environment names are consulted.
        m_kit.reset(new OnboardingKitController(
            [weak] { return weak.lock() ? (**weak.lock()).makeSteps() : QList<OKStep>(); },
            [string] {
                // Filled by position, so the order must follow the fields of OKStrings: continue,
                // start, waiting, later, back.
                return OKStrings{string("onb.continue"), string("onb.start"), string("onb.waiting"),
                                 string("onb.skipPerm"), string("common.back")};
            },
            completion, completion, {}));
        // An open page speaks the new language at once, as every other window does.
        OnboardingKitController* kit = m_kit.get();
        // The kit is the connection's context, so Qt disconnects it when the kit is destroyed and
        // the raw pointer is not used after that. A kit released but not yet deleted has no root
        // view any more, and its redraw does nothing.
        QObject::connect(&m_l10n, &L10n::languageChanged, kit, [kit] { kit->redraw(); });
    }
    m_kit->show(startAtPermissions);
}

QList<OKStep> OnboardingWindowController::makeSteps() const
{
    AppSettings& settings = m_settings;
    Permissions& permissions = m_permissions;
    // Used twice: as the requirement the page waits for, and for the state the permission row
    // shows when it is drawn.
    const auto trusted = [&permissions] { return permissions.isTrusted(); };

    // The empty closures leave title and action of both buttons absent, so the kit's defaults
    // apply. The content closure captures this, which is valid because the destructor deletes the
    // kit first.
    OKStep welcome(OKStep::Kind::welcome, {}, false, {}, {}, {}, {}, [this] {
        return QList<QWidget*>{new OKWelcomeHeader(QStringLiteral("Tovanelle"), text("onb.welcomeBody"))};
    });

    // The one page with a requirement, and the one that may be skipped.
    OKStep permission(OKStep::Kind::permissions, trusted, true, {}, {}, {}, {}, [this, trusted, &permissions] {
        auto* link = new OKLinkButton(text("onb.openSettings"), 11, Theme::accent(),
                                      [&permissions] { permissions.openAccessibilitySettings(); });
        return QList<QWidget*>{
            new OKStepHeader(text("onb.permTitle"), std::nullopt),
            new OKPermissionRow(QStringLiteral("keyboard"), text("perm.ax"), text("perm.axWhy"), trusted(),
                                text("common.grant"), text("common.granted"),
                                [&permissions] { permissions.requestAccessibility(); }),
            link,
        };
    });

    OKStep tutorial(OKStep::Kind::tutorial, {}, false, {}, {}, {}, {}, [this] {
        auto* header = new QWidget;
        auto* padded = new QVBoxLayout(header);
        // The page stacks its children 14 apart, so these 6 points put the header 20 below the
        // picture.
        padded->setContentsMargins(0, 6, 0, 0);
        padded->addWidget(new OKStepHeader(text("onb.tutTitle"), text("onb.tutBody")));
        auto* hints = new QWidget;
        auto* column = new QVBoxLayout(hints);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // label is a string key, not the text itself; it is looked up in the loop below at each
        // draw.
        const struct {
            QStringList keys;
            const char* label;
        } rows[] = {
            {{QStringLiteral("⌘"), QStringLiteral("⇧"), QStringLiteral("V")}, "onb.tutOpen"},
            {{QStringLiteral("↩")}, "onb.tutPaste"},
            {{QStringLiteral("⌥"), QStringLiteral("↩")}, "onb.tutPlain"},
            {{QStringLiteral("⌘"), QStringLiteral("P")}, "onb.tutPin"},
        };
        for (const auto& row : rows)
            column->addWidget(
                new OKHintRow(KeyNames::native(row.keys, m_l10n.language()), std::nullopt, text(row.label)));
        return QList<QWidget*>{new OKDemoCanvas(120, paletteSketch()), header, hints};
    });

    OKStep consent(OKStep::Kind::consent, {}, false, {}, {}, {}, {}, [this, &settings] {
        auto* switches = new QWidget;
        auto* column = new QVBoxLayout(switches);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        // Each switch follows its setting both ways: the about pane or a synchronised value may change it
        // while the page is open.
        const auto observe = [&settings](const QString& key) {
            // Works in two stages: the outer call fixes the key, and the returned function takes
            // the context object and the callback. The connection ends with the context, so a
            // discarded page stops listening.
            return [&settings, key](QObject* context, std::function<void()> changed) {
                QObject::connect(&settings, &AppSettings::changed, context,
                                 [key, changed = std::move(changed)](const QString& which) {
                                     // The signal carries the name of the changed setting. For
                                     // crashReportingEnabled, only the second row's callback runs.
                                     // The key must match that name exactly, or the switch would
                                     // not follow outside changes.
                                     if (which == key)
                                         changed();
                                 });
            };
        };
        column->addWidget(new OKConsentRow(text("onb.improveTitle"), text("onb.improveBody"),
                                           {[&settings] { return settings.improveDataSharing(); },
                                            [&settings](bool on) { settings.setImproveDataSharing(on); },
                                            observe(QStringLiteral("improveDataSharing"))}));
        column->addWidget(new OKConsentRow(text("onb.crashTitle"), text("onb.crashBody"),
                                           {[&settings] { return settings.crashReportingEnabled(); },
                                            [&settings](bool on) { settings.setCrashReportingEnabled(on); },
                                            observe(QStringLiteral("crashReportingEnabled"))}));
        return QList<QWidget*>{new OKReadyHeader(text("onb.readyTitle"), std::nullopt), switches};
    });

    // The order here is the page order and fixes the indices: a pinned page of 2 opens the
    // tutorial, and startAtPermissions finds the permission page at 1.
    return {welcome, permission, tutorial, consent};
}

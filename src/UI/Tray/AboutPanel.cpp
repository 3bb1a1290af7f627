#include "UI/Tray/AboutPanel.h"

#include "Platform/AppInfo.h"
#include "Support/L10n.h"
#include "Support/Placeholders.h"
#include "Support/Theme.h"
#include "UI/Controls/AppIconView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QLabel* centredLabel(const QString& text, qreal pointSizeFactor, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    // The factor is relative to the label's inherited font, so the text follows the desktop's font
    // size: 10 points at 1.6 become 16.
    font.setPointSizeF(font.pointSizeF() * pointSizeFactor);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

AboutPanel::AboutPanel(const L10n& l10n, QWidget* parent) : QDialog(parent), m_l10n(l10n)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(8);

    layout->addWidget(new AppIconView(72, this), 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    QLabel* name = centredLabel(AppInfo::productName(), 1.6, true, this);
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    m_version = centredLabel({}, 1.0, false, this);
    m_version->setTextFormat(Qt::PlainText);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_version);
    const QUrl page(AppInfo::productPage());
    if (page.isValid() && !page.host().isEmpty()) {
        QLabel* link = centredLabel({}, 1.0, false, this);
        link->setTextFormat(Qt::RichText);
        link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                          .arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped(), Theme::accent().name(),
                               (page.host() + page.path()).toHtmlEscaped()));
        link->setOpenExternalLinks(true);
        link->setObjectName(QStringLiteral("productPage"));
        layout->addWidget(link);
    }
    layout->addSpacing(12);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Text only, as the desktops' own About windows have it.
    buttons->button(QDialogButtonBox::Close)->setIcon(QIcon());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);

    relabel();
    connect(&l10n, &L10n::languageChanged, this, &AboutPanel::relabel);
}

void AboutPanel::relabel()
{
    setWindowTitle(m_l10n.string(QStringLiteral("menu.about")));
    m_version->setText(
        Placeholders::fill(m_l10n.string(QStringLiteral("about.version")),
                           AppInfo::shortVersion() + QStringLiteral(" (") + AppInfo::buildNumber() + QLatin1Char(')')));
    // Wide enough for the title with the window manager's buttons beside it.
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle()) * 3 / 2 + 120;
    setMinimumWidth(qMax(kMinimumWidth, titleWidth));
}

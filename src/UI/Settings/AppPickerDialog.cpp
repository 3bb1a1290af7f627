/*
 * Lists the catalogue's applications and returns the IDs of those selected. The constructor fills
 * the list and ties the add button to the selection; pick() runs the dialog modally and reads
 * chosenIDs() once it was accepted. The visible text joins name and ID, so the bare ID travels in
 * each item's data.
 */
#include "UI/Settings/AppPickerDialog.h"

#include "Platform/AppCatalog.h"
#include "Platform/AppInfo.h"
#include "Support/L10n.h"
#include "UI/Controls/SlimScrollBar.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
constexpr int idRole = Qt::UserRole;
} // namespace

AppPickerDialog::AppPickerDialog(AppCatalog& catalog, const L10n& l10n, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget), m_add(nullptr)
{
    setWindowTitle(AppInfo::productName());
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);
    // Entries without an icon keep their names in line with the others'.
    QPixmap blank(m_list->iconSize());
    blank.fill(Qt::transparent);
    // The theme's generic icon, or the transparent one if the theme lacks it.
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"), QIcon(blank));
    for (const DesktopEntry& entry : catalog.applications()) {
        // An entry without a display name is listed under its ID, which then stands in the line
        // twice.
        const QString name = catalog.displayName(entry.id).value_or(entry.id);
        const QIcon icon = catalog.icon(entry.id);
        auto* item =
            new QListWidgetItem(icon.isNull() ? generic : icon, name + QStringLiteral("  —  ") + entry.id, m_list);
        item->setData(idRole, entry.id);
        // Tooltips that look like markup are drawn as such; an ID is a file name and may.
        item->setToolTip(Qt::convertFromPlainText(entry.id, Qt::WhiteSpaceNoWrap));
    }
    SlimScrollBar::attach(m_list);

    auto* buttons = new QDialogButtonBox;
    m_add = buttons->addButton(l10n.string(QStringLiteral("common.add")), QDialogButtonBox::AcceptRole);
    buttons->addButton(l10n.string(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    m_add->setDefault(true);
    // Nothing is selected at first; the selection handler below enables the button once an item is
    // chosen and disables it when the selection is emptied.
    m_add->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_add->setEnabled(!m_list->selectedItems().isEmpty()); });
    // A double click confirms without going through the add button.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(440, 420);
}

QStringList AppPickerDialog::chosenIDs() const
{
    // Walks the rows instead of using selectedItems(), whose order is not tied to the list's.
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            ids.append(m_list->item(i)->data(idRole).toString());
    return ids;
}

std::optional<QStringList> AppPickerDialog::pick(AppCatalog& catalog, const L10n& l10n, QWidget* parent)
{
    AppPickerDialog dialog(catalog, l10n, parent);
    // Cancelling gives nullopt, which a caller can tell apart from a list.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenIDs();
}

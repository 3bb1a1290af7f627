#include "UI/Settings/AppPickerDialog.h"

#include "Platform/AppCatalog.h"
#include "Platform/AppInfo.h"
#include "Support/L10n.h"
#include "UI/Controls/FocusRing.h"
#include "UI/Controls/SlimScrollBar.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
constexpr int idRole = Qt::UserRole;

// Only a row that "Add" would add is drawn as selected. The style marks the list's current row with a tinted
// focus frame, which reads as a selection on a row that is not chosen; there the current row gets the plain
// focus ring instead.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool currentOnly = (option.state & QStyle::State_HasFocus) && !(option.state & QStyle::State_Selected);
        QStyleOptionViewItem unfocused = option;
        if (currentOnly)
            unfocused.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, unfocused, index);
        if (currentOnly)
            FocusRing::draw(*painter, option.palette, option.rect, 3);
    }
};
} // namespace

AppPickerDialog::AppPickerDialog(AppCatalog& catalog, const L10n& l10n, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget), m_add(nullptr)
{
    setWindowTitle(AppInfo::productName());
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(24, 24));
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new RowDelegate(m_list));
    // Entries without an icon keep their names in line with the others'.
    QPixmap blank(m_list->iconSize());
    blank.fill(Qt::transparent);
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"), QIcon(blank));
    for (const DesktopEntry& entry : catalog.applications()) {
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
    m_add->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_add->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    // Once the button is in the dialog, so the dialog keeps it as its default after another button had the focus.
    m_add->setDefault(true);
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
    // On the heap: a parent that goes while the dialog's loop runs takes the dialog with it.
    const QPointer<AppPickerDialog> dialog = new AppPickerDialog(catalog, l10n, parent);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QStringList chosen = dialog->chosenIDs();
    delete dialog.data();
    if (!accepted)
        return std::nullopt;
    return chosen;
}

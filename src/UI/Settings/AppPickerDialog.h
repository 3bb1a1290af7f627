#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class AppCatalog;
class L10n;
class QListWidget;
class QPushButton;

// Chooses installed applications from the desktop entries: icon, name and ID, several at once.
class AppPickerDialog : public QDialog {
public:
    AppPickerDialog(AppCatalog& catalog, const L10n& l10n, QWidget* parent = nullptr);

    // The chosen IDs in list order; none when the dialog was cancelled.
    static std::optional<QStringList> pick(AppCatalog& catalog, const L10n& l10n, QWidget* parent);

    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QStringList chosenIDs() const;

private:
    QListWidget* m_list;
    QPushButton* m_add;
};

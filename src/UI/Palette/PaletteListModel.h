#pragma once

#include <QAbstractListModel>

class PaletteModel;

// The palette model's visible entries as a list for a QListView: one row per entry, in order, reset
// whenever the palette model publishes a new list.
class PaletteListModel : public QAbstractListModel {
public:
    explicit PaletteListModel(PaletteModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The entry's title for Qt::DisplayRole and Qt::AccessibleTextRole.
    QVariant data(const QModelIndex& index, int role) const override;

    // The row of the entry with an identifier, or an invalid index.
    QModelIndex indexOf(const QUuid& id) const;

private:
    PaletteModel& m_model;
};

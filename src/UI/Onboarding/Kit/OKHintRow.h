#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

// A shortcut and what it does: an optional accent symbol, one key cap per key, the label.
class OKHintRow : public QWidget {
    Q_OBJECT
public:
    OKHintRow(const QStringList& keys, const std::optional<QString>& icon, const QString& label,
              QWidget* parent = nullptr);
};

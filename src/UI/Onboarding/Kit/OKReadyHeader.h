#pragma once

#include <QWidget>

#include <optional>

// The last page's header: a green check badge, a large title and an optional body.
class OKReadyHeader : public QWidget {
    Q_OBJECT
public:
    OKReadyHeader(const QString& title, const std::optional<QString>& body, QWidget* parent = nullptr);
};

#pragma once

#include <QWidget>

#include <optional>

// A page's title with an optional body under it.
class OKStepHeader : public QWidget {
    Q_OBJECT
public:
    OKStepHeader(const QString& title, const std::optional<QString>& body, QWidget* parent = nullptr);
};

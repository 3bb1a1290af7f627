#pragma once

#include <QLabel>

// A one-line label that gives way when space is short and cuts its text at the tail with an ellipsis.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

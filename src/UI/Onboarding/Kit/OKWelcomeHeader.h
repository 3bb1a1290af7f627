#pragma once

#include <QWidget>

// The first page's header: the application icon, a large title and the body text.
class OKWelcomeHeader : public QWidget {
    Q_OBJECT
public:
    OKWelcomeHeader(const QString& title, const QString& body, QWidget* parent = nullptr);
};

#pragma once

#include <QWidget>

#include <functional>

class OKSwitch;

// A consent with its explanation and a switch that reads and writes its value through a binding.
class OKConsentRow : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
        // Calls the given closure whenever the value changes elsewhere, for as long as the context object
        // lives; absent when nothing else changes it.
        std::function<void(QObject* context, std::function<void()> changed)> observe;
    };

    OKConsentRow(const QString& title, const QString& body, Binding isOn, QWidget* parent = nullptr);

    OKSwitch* toggle() const { return m_switch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OKSwitch* m_switch;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the XDG folders at a fresh temporary home for the life of the object, and puts them back after.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    // Stores the settings of a user who has been through the onboarding, so its window does not open at
    // launch and take the keyboard from the windows a test works with.
    bool completeOnboarding() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData, m_oldConfig;
    bool m_hadData, m_hadConfig;
};

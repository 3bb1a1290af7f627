/*
 * Swaps two environment variables of the whole process, so the object must exist before the code
 * under test looks up its folders. Child processes started meanwhile inherit the new values too.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QFile>

TempHome::TempHome()
    : m_oldData(qgetenv("XDG_DATA_HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
}

TempHome::~TempHome()
{
    // qgetenv() gives an empty value both for an unset variable and for an empty one; the flag
    // tells them apart, so an unset one ends up unset again.
    if (m_hadData)
        qputenv("XDG_DATA_HOME", m_oldData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

bool TempHome::completeOnboarding() const
{
    const QString folder = configHome() + QStringLiteral("/app.tovanelle.Tovanelle");
    QFile f(folder + QStringLiteral("/defaults.json"));
    // The folder comes first, since opening a file for writing does not create its parent.
    return QDir().mkpath(folder) && f.open(QIODevice::WriteOnly) && f.write(R"({"onboardingCompleted":true})") > 0;
}

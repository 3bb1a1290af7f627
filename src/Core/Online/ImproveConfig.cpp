#include "Core/Online/ImproveConfig.h"

#include "Platform/UserDefaults.h"

#include <QMutex>
#include <QUuid>

ImproveConfig::ImproveConfig(UserDefaults& defaults) : m_defaults(defaults) {}

bool ImproveConfig::enabled() const
{
    return m_defaults.boolean(QStringLiteral("improveDataSharing")).value_or(true);
}

QString ImproveConfig::installID() const
{
    static const QString key = QStringLiteral("crashInstallID");
    // Two first uses at once must not store two identifiers.
    static QMutex making;
    QMutexLocker lock(&making);
    if (const auto stored = m_defaults.string(key))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_defaults.setString(key, made);
    return made;
}

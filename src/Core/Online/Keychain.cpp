#include "Core/Online/Keychain.h"

#include "Platform/KeychainBackend.h"

namespace {
Keychain* g_shared = nullptr;
} // namespace

Keychain::Keychain(KeychainBackend& backend, QString service) : m_backend(backend), m_service(std::move(service)) {}

QString Keychain::serviceFor(const QString& bundleIdentifier)
{
    return bundleIdentifier + kServiceSuffix;
}

Keychain& Keychain::shared()
{
    // setShared must come first; without a registered keychain the process ends here.
    if (!g_shared)
        qFatal("Keychain::shared() before the application registered one");
    return *g_shared;
}

void Keychain::setShared(Keychain* keychain)
{
    g_shared = keychain;
}

std::optional<QString> Keychain::get(const QString& key) const
{
    return m_backend.read(m_service, key);
}

void Keychain::set(const std::optional<QString>& value, const QString& key)
{
    if (!value) {
        remove(key);
        return;
    }
    m_backend.write(m_service, key, *value);
}

void Keychain::remove(const QString& key)
{
    m_backend.remove(m_service, key);
}

void Keychain::moveItems(const QString& earlierService, const QStringList& keys)
{
    if (earlierService == m_service)
        return;
    for (const QString& key : keys) {
        const auto earlier = m_backend.read(earlierService, key);
        if (!earlier)
            continue;
        if (!get(key)) {
            m_backend.write(m_service, key, *earlier);
            if (get(key) != earlier)
                continue;
        }
        m_backend.remove(earlierService, key);
    }
}

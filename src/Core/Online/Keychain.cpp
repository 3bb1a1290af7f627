#include "Core/Online/Keychain.h"

#include "Platform/AppInfo.h"
#include "Platform/KeychainBackend.h"
#include "Platform/Qt/QtKeychainBackend.h"

Keychain::Keychain(KeychainBackend& backend, QString service) : m_backend(backend), m_service(std::move(service)) {}

Keychain& Keychain::shared()
{
    static Keychain keychain(QtKeychainBackend::shared(), AppInfo::bundleIdentifier());
    return keychain;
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

/*
 * Signs an account in through a browser round trip and keeps its credentials in the keychain.
 * signIn() leaves a pending verifier and state, handleCallback() matches and uses them up, and the
 * exchange turns the returned code into a token that is stored and then published through
 * setState(). A refresh re-reads e-mail and tier with that token; sign-out and an unauthorized
 * refresh both end in removeCredentials(). Token and profile replies are tied together by
 * m_generation: each request remembers the value it was sent under, and its reply is dropped once
 * the counter has moved.
 */
#include "Core/Online/CloudAccount.h"

#include "Core/Online/CloudConfig.h"
#include "Core/Online/Keychain.h"
#include "Core/Online/WebClient.h"
#include "Platform/UrlOpener.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

namespace {
// Not owned: setShared() only stores the pointer, so the registered account must outlive every use
// of shared().
CloudAccount* g_shared = nullptr;
const QString kToken = QStringLiteral("cloudToken");
const QString kEmail = QStringLiteral("cloudEmail");
const QString kTier = QStringLiteral("cloudTier");
// CloudSync.cpp spells out the same key and also creates the identifier when it finds none, so the
// two strings must stay equal.
const QString kDeviceID = QStringLiteral("cloudDeviceID");
const QString kFreeTier = QStringLiteral("free");

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString randomURLBase64(int byteCount)
{
    // Rounded up to whole 32-bit words: 32 bytes take 8 words, while 5 bytes would take 2, with
    // the last 3 bytes left unused.
    QList<quint32> words((byteCount + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Without padding, 32 bytes become 43 characters and 16 become 22.
    return QString::fromLatin1(base64Url(QByteArray(reinterpret_cast<const char*>(words.constData()), byteCount)));
}

QString challengeFor(const QString& verifier)
{
    // The hash covers the verifier's text, not the random bytes behind it, because the text is
    // what exchange() sends later.
    return QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)));
}

// A value of another type counts as missing, so a numeric tier reads as the fallback.
QString stringOr(const QJsonObject& o, const QString& key, const QString& fallback)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

// The host exactly as written: QUrl folds a host to lower case, and "Auth" is not our callback.
std::optional<QString> rawHost(const QString& url)
{
    static const QRegularExpression authority(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://([^/?#]*)"));
    const auto match = authority.match(url);
    if (!match.hasMatch())
        return std::nullopt;
    QString host = match.captured(1);
    // Without an '@' lastIndexOf gives -1, and mid(0) keeps the whole text. "user@auth:80" becomes
    // "auth:80" here and "auth" once the port is cut.
    host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
    return host.section(QLatin1Char(':'), 0, 0);
}

// The value of the first item named `name`; none when there is none or it has no value.
std::optional<QString> firstValue(const QUrlQuery& query, const QString& name)
{
    // The first match decides even when it is empty: "code=&code=x" yields none, not "x".
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value.isEmpty() ? std::nullopt : std::optional(value);
    return std::nullopt;
}

WebRequest request(QByteArray method, const QString& path, std::optional<QString> token = std::nullopt)
{
    WebRequest r;
    r.method = std::move(method);
    r.path = path;
    r.bearerToken = std::move(token);
    return r;
}
} // namespace

CloudAccount::CloudAccount(Keychain& keychain, WebClient& web, UrlOpener& opener, QObject* parent)
    : QObject(parent), m_keychain(keychain), m_web(web), m_opener(opener)
{
    // Set directly rather than through setState(), so construction emits no signal; start() leads
    // to the first publication.
    if (storedToken())
        m_state =
            State::signedInAs(m_keychain.get(kEmail).value_or(QString()), m_keychain.get(kTier).value_or(kFreeTier));
}

CloudAccount& CloudAccount::shared()
{
    if (!g_shared)
        qFatal("CloudAccount::shared() before the application registered one");
    return *g_shared;
}

void CloudAccount::setShared(CloudAccount* account)
{
    g_shared = account;
}

QStringList CloudAccount::keychainKeys()
{
    return {kToken, kEmail, kTier, kDeviceID};
}

std::optional<QString> CloudAccount::storedToken() const
{
    auto token = m_keychain.get(kToken);
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

void CloudAccount::start()
{
    if (storedToken())
        refresh();
}

void CloudAccount::signIn()
{
    const QString verifier = randomURLBase64(32);
    const QString state = randomURLBase64(16);
    m_pendingVerifier = verifier;
    m_pendingState = state;
    const QUrl page = CloudConfig::connectPage(m_web.origin(), challengeFor(verifier), state);
    if (page.isValid())
        m_opener.open(page);
}

bool CloudAccount::handleCallback(const QString& text)
{
    if (rawHost(text) != QLatin1String("auth"))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QUrlQuery query(url);
    const auto code = firstValue(query, QStringLiteral("code"));
    const auto state = firstValue(query, QStringLiteral("state"));
    // A refused callback leaves the pending pair in place, so a stray link does not spoil a
    // sign-in still under way in the browser.
    if (!code || !state || !m_pendingState || *m_pendingState != *state || !m_pendingVerifier)
        return false;
    // Copied out before the reset. Clearing both makes the pair single-use: the same callback
    // delivered twice is refused the second time.
    const QString verifier = *m_pendingVerifier;
    m_pendingVerifier.reset();
    m_pendingState.reset();
    exchange(*code, verifier);
    return true;
}

QString CloudAccount::deviceId()
{
    if (const auto stored = m_keychain.get(kDeviceID))
        return *stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_keychain.set(made, kDeviceID);
    return made;
}

void CloudAccount::exchange(const QString& code, const QString& verifier)
{
    // Advanced before sending, so older replies lose their effect. If a refresh went out under 3
    // and this makes it 4, a late "unauthorized" for the old token cannot delete the new one.
    const quint64 generation = ++m_generation;
    WebRequest r = request("POST", CloudConfig::kTokenPath);
    r.body = QJsonObject{{QStringLiteral("code"), code},
                         {QStringLiteral("verifier"), verifier},
                         {QStringLiteral("deviceId"), deviceId()}};
    m_web.send(r, this, [this, generation](const WebReply& reply) {
        if (generation == m_generation)
            exchangeAnswered(reply);
    });
}

void CloudAccount::exchangeAnswered(const WebReply& reply)
{
    const QJsonObject body = reply.object();
    const QJsonValue token = body.value(QStringLiteral("token"));
    // An empty token would sign in an account that every later request reaches without credentials.
    if (reply.outcome != WebReply::Outcome::success || !token.isString() || token.toString().isEmpty()) {
        // The stored credentials, if any, stay until a sign-out or a refresh that the service refuses.
        setState(State::signedOut());
        return;
    }
    const QString email = stringOr(body, QStringLiteral("email"), QString());
    const QString tier = stringOr(body, QStringLiteral("tier"), kFreeTier);
    // Stored before the state is published, because CloudSync reads the token back from the
    // keychain when stateChanged arrives.
    m_keychain.set(token.toString(), kToken);
    m_keychain.set(email, kEmail);
    m_keychain.set(tier, kTier);
    setState(State::signedInAs(email, tier));
}

void CloudAccount::refresh()
{
    const auto token = storedToken();
    if (!token)
        return;
    // Read but not advanced: a refresh does not invalidate other requests, so overlapping
    // refreshes are each applied.
    const quint64 generation = m_generation;
    m_web.send(request("GET", CloudConfig::kMePath, token), this, [this, generation](const WebReply& reply) {
        if (generation == m_generation)
            refreshAnswered(reply);
    });
}

void CloudAccount::refreshAnswered(const WebReply& reply)
{
    switch (reply.outcome) {
    case WebReply::Outcome::success: {
        const QJsonObject body = reply.object();
        const QString email = stringOr(body, QStringLiteral("email"), QString());
        const QString tier = stringOr(body, QStringLiteral("tier"), kFreeTier);
        m_keychain.set(email, kEmail);
        m_keychain.set(tier, kTier);
        setState(State::signedInAs(email, tier));
        break;
    }
    case WebReply::Outcome::unauthorized:
        // Comes before the new state, so CloudSync has dropped its record of the old account by
        // the time signed-out is published.
        removeCredentials();
        setState(State::signedOut());
        break;
    default:
        // Offline, timed out or a server error: what was stored stays.
        break;
    }
}

void CloudAccount::signOut()
{
    // The token has to be read before removeCredentials() deletes it. The reply is ignored, so
    // signing out locally does not depend on the network.
    if (const auto token = storedToken()) {
        WebRequest r = request("POST", CloudConfig::kLogoutPath, token);
        r.body = QJsonObject{};
        m_web.send(r, this, [](const WebReply&) {});
    }
    removeCredentials();
    setState(State::signedOut());
}

void CloudAccount::removeCredentials()
{
    // Advanced even when nothing is stored, so an exchange still in flight cannot sign the account
    // back in.
    ++m_generation;
    m_keychain.remove(kToken);
    m_keychain.remove(kEmail);
    m_keychain.remove(kTier);
    // Emitted once the keys are gone, so a listener asking for the token no longer finds the old
    // one.
    emit credentialsRemoved();
}

void CloudAccount::setState(const State& state)
{
    // Assigned before the signal, so slots that call state() see the new value.
    m_state = state;
    emit stateChanged(m_state);
}

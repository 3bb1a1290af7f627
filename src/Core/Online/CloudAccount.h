#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Keychain;
class UrlOpener;
class WebClient;
struct WebReply;

// The account with the web service, signed in through the browser: the sign-in page gets a one-time
// challenge (PKCE S256), the browser comes back with a code through the application's URL scheme, and
// the code and the verifier behind the challenge are exchanged for a bearer token. Token, e-mail, tier
// and a device identifier live in the keychain. Main thread; requests go through the web client's thread.
// The token, the verifier and the code are never logged, published or written anywhere but the keychain.
class CloudAccount : public QObject {
    Q_OBJECT
public:
    struct State {
        bool signedIn = false;
        QString email;
        QString tier;

        static State signedOut() { return {}; }
        static State signedInAs(QString email, QString tier) { return {true, std::move(email), std::move(tier)}; }
        bool operator==(const State&) const = default;
    };

    // The state starts from the keychain: signed in when it holds a token. No request is made.
    CloudAccount(Keychain& keychain, WebClient& web, UrlOpener& opener, QObject* parent = nullptr);
    // The application's account, registered by the composition root.
    static CloudAccount& shared();
    static void setShared(CloudAccount* account);

    // The keys of the account's keychain items.
    static QStringList keychainKeys();

    const State& state() const { return m_state; }
    // The bearer token in the keychain; none when it holds none or an empty one, which authorises nothing.
    std::optional<QString> storedToken() const;

    // At launch: refreshes the account when a token is stored.
    void start();
    // Opens the sign-in page in the browser; an earlier sign-in's callback is refused from now on.
    void signIn();
    // True when the text is this account's sign-in callback ("<scheme>://auth?code=…&state=…" with the
    // pending state) and the exchange has started.
    bool handleCallback(const QString& url);
    // Forgets the credentials at once (the device identifier stays) and tells the service, best effort.
    void signOut();
    // Reloads e-mail and tier for the stored token; a token the service no longer knows signs out.
    void refresh();

signals:
    // Every publication, also of an unchanged state.
    void stateChanged(const CloudAccount::State& state);
    // The token was removed (sign-out, or the service no longer knows it).
    void credentialsRemoved();

private:
    void exchange(const QString& code, const QString& verifier);
    void exchangeAnswered(const WebReply& reply);
    void refreshAnswered(const WebReply& reply);
    void removeCredentials();
    void setState(const State& state);
    QString deviceId();

    Keychain& m_keychain;
    WebClient& m_web;
    UrlOpener& m_opener;
    State m_state;
    std::optional<QString> m_pendingVerifier;
    std::optional<QString> m_pendingState;
    // Moves on at every sign-out and every accepted callback: a reply sent before is not applied.
    quint64 m_generation = 0;
};

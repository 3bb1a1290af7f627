// The keychain reads of a launch on the main thread (the look for items an earlier build kept under the bare
// bundle identifier, one read per key; the account's state at creation: token, e-mail and tier; then the token
// again for the refresh), against the desktop's Secret Service. Run it inside the
// headless desktop, where gnome-keyring answers:
//   scripts/headless-desktop.sh scripts/bench.sh --benchmark_filter=Keychain
#include "Core/Online/Keychain.h"
#include "Platform/Qt/QtKeychainBackend.h"

#include <QElapsedTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {
const QString kBundle =
    QStringLiteral("app.tovanelle.Tovanelle.bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
const QString kService = Keychain::serviceFor(kBundle);

bool launchReads(Keychain& keychain)
{
    // Nothing is left under the earlier name after the first launch of this build: four reads that find none.
    keychain.moveItems(kBundle, {QStringLiteral("cloudToken"), QStringLiteral("cloudEmail"),
                                 QStringLiteral("cloudTier"), QStringLiteral("cloudDeviceID")});
    bool all = true;
    for (const char* key : {"cloudToken", "cloudEmail", "cloudTier", "cloudToken"})
        all = keychain.get(QString::fromLatin1(key)).has_value() && all;
    return all;
}

void BM_KeychainLaunchReads(benchmark::State& state)
{
    // The process's first calls include the connection to the session bus and the Secret Service.
    QElapsedTimer first;
    first.start();
    QtKeychainBackend firstBackend;
    Keychain firstKeychain(firstBackend, kService);
    firstKeychain.set(QStringLiteral("token-0123456789abcdef"), QStringLiteral("cloudToken"));
    firstKeychain.set(QStringLiteral("someone@example.org"), QStringLiteral("cloudEmail"));
    firstKeychain.set(QStringLiteral("pro"), QStringLiteral("cloudTier"));
    state.counters["setupMs"] = double(first.elapsed());

    for (auto _ : state) {
        // A backend of its own each time, as at launch: its thread starts with the first call.
        QtKeychainBackend backend;
        Keychain keychain(backend, kService);
        if (!launchReads(keychain))
            state.SkipWithError("the Secret Service did not give every item");
    }
    for (const char* key : {"cloudToken", "cloudEmail", "cloudTier"})
        firstKeychain.remove(QString::fromLatin1(key));
}
BENCHMARK(BM_KeychainLaunchReads)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

/*
 * Creates the AppSettings only at the first settings() call, so a test can prepare the defaults,
 * login item or sink beforehand; later calls return the same object.
 */
#pragma once

#include "Core/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "support/FakeLoginItem.h"
#include "support/RecordingUsageSink.h"

#include <QTemporaryDir>

#include <memory>

// A settings store over a real defaults file in a temporary folder.
struct SettingsFixture {
    SettingsFixture() : defaults(std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")))) {}

    AppSettings& settings()
    {
        if (!store)
            store = std::make_unique<AppSettings>(*defaults, loginItem, sink);
        return *store;
    }

    // Members are destroyed in reverse order: the store goes before the objects it was given, and
    // the folder last.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    FakeLoginItem loginItem;
    RecordingUsageSink sink;
    std::unique_ptr<AppSettings> store;
};

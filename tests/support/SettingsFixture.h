#pragma once

#include "Core/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "support/FakeLoginItem.h"

#include <QTemporaryDir>

#include <memory>

// A settings store over a real defaults file in a temporary folder.
struct SettingsFixture {
    SettingsFixture() : defaults(std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")))) {}

    AppSettings& settings()
    {
        if (!store)
            store = std::make_unique<AppSettings>(*defaults, loginItem, nullptr);
        return *store;
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    FakeLoginItem loginItem;
    std::unique_ptr<AppSettings> store;
};

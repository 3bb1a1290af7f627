#pragma once

#include "Core/Companion/WidgetRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One message of the companion's line protocol, in either direction: one compact JSON object per line.
struct WidgetMessage {
    static constexpr qint64 kProtocolVersion = 1;

    qint64 v = kProtocolVersion;
    QString type;
    QString app;
    std::optional<QString> name{};
    std::optional<WidgetEar> ear{};
    std::optional<QList<WidgetAction>> actions{};
    std::optional<QList<WidgetItem>> items{};
    std::optional<QString> itemsTitle{};
    std::optional<WidgetTab> tab{};
    std::optional<QList<WidgetSession>> sessions{};
    std::optional<QString> actionId{};
    std::optional<QString> itemId{};
    std::optional<QList<double>> rect{};
    std::optional<QList<WidgetDecl>> widgets{};
    std::optional<QString> widgetId{};
    std::optional<WidgetData> data{};
    std::optional<QStringList> placedIds{};
    std::optional<QString> text{};
    std::optional<QString> lang{};
    std::optional<WidgetStatus> status{};
    std::optional<bool> locked{};
    std::optional<QString> phase{};
    std::optional<QString> dragApp{};
    std::optional<QString> dragTitle{};
    std::optional<QString> zone{};
    std::optional<QList<WidgetSnapLayout>> snapLayouts{};

    // The compact JSON text, without the line feed. None when a number anywhere in it is not finite.
    std::optional<QByteArray> encode() const;

    // One line (without its line feed) read by the protocol's rules: exactly one JSON object, optionally
    // surrounded by white space; every required field present, not null and of its type; optional fields
    // missing, null or of their type; unknown keys ignored; nested records checked the same way to any depth.
    // An integer must be written as a whole number within 64 bits, without fraction or exponent. None when any
    // rule fails anywhere in the line.
    static std::optional<WidgetMessage> decode(QByteArrayView line);
};

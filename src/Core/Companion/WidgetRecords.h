#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The records a widget message can carry, in the companion's general widget protocol. Field names are the JSON
// keys; an optional field without a value is left out when written. This application fills only a few of them
// but reads all of them, to any depth, on every line it receives.

using WidgetStringMap = QMap<QString, QString>;

// An action button offered to the companion.
struct WidgetAction {
    QString id;
    QString title;
    std::optional<QString> symbol{};
    std::optional<qint64> tint{};
    std::optional<QString> detail{};
    bool operator==(const WidgetAction&) const = default;
};

// One entry of the list the companion shows.
struct WidgetItem {
    QString id;
    std::optional<QString> title{};
    std::optional<QString> path{};
    std::optional<QString> meta{};
    std::optional<QString> sub{};
    std::optional<qint64> tint{};
    bool operator==(const WidgetItem&) const = default;
};

// A small status indicator.
struct WidgetEar {
    std::optional<QString> symbol{};
    QString text;
    std::optional<double> level{};
    std::optional<qint64> tint{};
    qint64 priority = 0;
    std::optional<QString> sprite{};
    std::optional<QString> meta{};
    bool operator==(const WidgetEar&) const = default;
};

// A tab of the companion.
struct WidgetTab {
    QString title;
    std::optional<QString> symbol{};
    std::optional<QString> icon{};
    double width = 0;
    double height = 0;
    bool operator==(const WidgetTab&) const = default;
};

// What an agent in a pane is doing.
struct WidgetAgentPresentation {
    std::optional<QString> agent{};
    QString activity;
    std::optional<QString> sprite{};
    std::optional<QString> reason{};
    qint64 revision = 0;
    QString sourceEpoch;
    double observedAt = 0;
    std::optional<qint64> pid{};
    bool operator==(const WidgetAgentPresentation&) const = default;
};

// A pane of a session.
struct WidgetPane {
    QString id;
    QString title;
    std::optional<QList<double>> frame{};
    std::optional<QString> tty{};
    std::optional<WidgetAgentPresentation> agentPresentation{};
    std::optional<bool> unread{};
    std::optional<QString> agentSessionId{};
    bool operator==(const WidgetPane&) const = default;
};

// A session with its panes.
struct WidgetSession {
    QString id;
    QString title;
    std::optional<QString> subtitle{};
    std::optional<QString> thumb{};
    std::optional<QString> state{};
    std::optional<QList<WidgetPane>> panes{};
    std::optional<QString> windowId{};
    std::optional<qint64> bg{};
    bool operator==(const WidgetSession&) const = default;
};

// A widget declaration with its size bounds.
struct WidgetDecl {
    QString id;
    QString kind;
    QString title;
    std::optional<QString> symbol{};
    std::optional<qint64> minW{};
    std::optional<qint64> minH{};
    std::optional<qint64> maxW{};
    std::optional<qint64> maxH{};
    std::optional<QString> chart{};
    bool operator==(const WidgetDecl&) const = default;
};

// The values of a widget.
struct WidgetData {
    std::optional<QString> value{};
    std::optional<QString> unit{};
    std::optional<QString> meta{};
    std::optional<QList<double>> series{};
    std::optional<QList<double>> series2{};
    std::optional<double> gauge{};
    std::optional<QList<QStringList>> breakdown{};
    std::optional<qint64> seriesCap{};
    std::optional<QList<double>> values{};
    std::optional<qint64> valuesSplit{};
    std::optional<double> pressure{};
    std::optional<QList<double>> pressureSeries{};
    std::optional<QList<double>> seriesLong{};
    std::optional<QList<double>> series2Long{};
    std::optional<QList<double>> loadSeries{};
    std::optional<QList<QList<double>>> valuesSeries{};
    std::optional<QList<QStringList>> procs{};
    std::optional<qint64> procsTotal{};
    std::optional<double> procsSumGB{};
    std::optional<QList<double>> partsGB{};
    std::optional<WidgetStringMap> facts{};
    bool operator==(const WidgetData&) const = default;
};

// A status sprite and text.
struct WidgetStatus {
    std::optional<QString> sprite{};
    std::optional<QString> text{};
    bool operator==(const WidgetStatus&) const = default;
};

// A window snap layout.
struct WidgetSnapLayout {
    QString id;
    QString name;
    qint64 columns = 0;
    qint64 rows = 0;
    QList<QList<qint64>> zones;
    bool operator==(const WidgetSnapLayout&) const = default;
};

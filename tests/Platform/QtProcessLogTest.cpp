/*
 * Logs through Qt's own macros and reads the entries back from QtProcessLog. Installing the log
 * chains it in front of the message handler already in place, and its destruction puts that
 * handler back. The tests cover both, along with the capacity, the limit of a query and the answer
 * of a log that was never installed.
 */
#include "Platform/Qt/QtProcessLog.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
Q_LOGGING_CATEGORY(bridgeCategory, "tovanelle.bridge")

QStringList g_passedOn;
void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_passedOn.append(message);
}

TEST(QtProcessLog, KeepsMessagesWithTimeAndCategoryAndPassesThemOn)
{
    g_passedOn.clear();
    // The recorder goes in before the log, so the log finds it as the handler to pass messages on
    // to.
    const QtMessageHandler before = qInstallMessageHandler(&recordingHandler);
    {
        QtProcessLog log;
        log.install();
        // One second of slack keeps the first message from falling before the start.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
        qCWarning(bridgeCategory, "socket closed");
        qInfo("plain message");
        QString reason;
        const auto entries = log.entriesSince(start, 100, &reason);
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 2);
        EXPECT_EQ(entries->at(0).category, u"tovanelle.bridge"_s);
        EXPECT_EQ(entries->at(0).message, u"socket closed"_s);
        EXPECT_EQ(entries->at(1).category, u"default"_s);
        EXPECT_GE(entries->at(0).time, start);
        // A start in the future gives an empty list, not the missing value that stands for a
        // failure.
        EXPECT_TRUE(log.entriesSince(QDateTime::currentDateTimeUtc().addSecs(5), 100, &reason)->isEmpty());
        EXPECT_EQ(g_passedOn, QStringList({u"socket closed"_s, u"plain message"_s}));
    }
    // Uninstalled with its end: the handler before it is back.
    qInfo("after");
    EXPECT_EQ(g_passedOn.last(), u"after"_s);
    qInstallMessageHandler(before);
}

// Of m0 to m7 a log of five keeps m3 to m7. A limit of 2 then cuts the answer to two entries.
TEST(QtProcessLog, KeepsOnlyTheNewestEntriesAndAtMostTheLimit)
{
    QtProcessLog log(5);
    log.install();
    for (int i = 0; i < 8; ++i)
        qCInfo(bridgeCategory, "m%d", i);
    QString reason;
    const auto all = log.entriesSince(QDateTime::currentDateTimeUtc().addDays(-1), 100, &reason);
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 5);
    EXPECT_EQ(all->front().message, u"m3"_s);
    EXPECT_EQ(all->back().message, u"m7"_s);
    EXPECT_EQ(log.entriesSince(QDateTime::currentDateTimeUtc().addDays(-1), 2, &reason)->size(), 2);
}

TEST(QtProcessLog, NotInstalledSaysWhy)
{
    QtProcessLog log;
    QString reason;
    EXPECT_FALSE(log.entriesSince(QDateTime::currentDateTimeUtc(), 10, &reason).has_value());
    EXPECT_FALSE(reason.isEmpty());
}
} // namespace

// A fresh process for the date tests, so that no earlier test has brought ICU's pages in: writes relative
// ages of every unit and a medium date in the language and zone given as arguments, and prints the
// kilobytes of ICU's libraries resident before and after ("icu BEFORE AFTER"), then one line per text.
#include "Support/DateFormatting.h"

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The resident kilobytes of every mapping of a file whose name contains "libicu".
long icuResidentKb()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool icu = false;
    long total = 0;
    while (std::getline(smaps, line)) {
        // A mapping's fields are "Name:  value"; any other line starts the next mapping.
        const std::string first = line.substr(0, line.find(' '));
        if (first.empty() || first.back() != ':')
            icu = line.find("libicu") != std::string::npos;
        else if (icu && first == "Rss:")
            total += std::stol(line.substr(first.size()));
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LANGUAGE ZONE\n", argv[0]);
        return 2;
    }
    const QString language = QString::fromUtf8(argv[1]);
    const QByteArray zone(argv[2]);
    QStringList texts;
    const long before = icuResidentKb();
    {
        const DateFormatting formatting(language, zone);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const qint64 seconds : {0LL, -5LL, -300LL, -7200LL, -86400LL * 2, -86400LL * 9, -86400LL * 40,
                                     -86400LL * 800, 59LL, 3600LL, 86400LL * 3})
            texts << formatting.relative(now.addSecs(seconds), now);
        texts << formatting.mediumDateTime(now);
    }
    const long after = icuResidentKb();
    std::printf("icu %ld %ld\n", before, after);
    for (const QString& text : texts)
        std::printf("%s\n", text.toUtf8().constData());
    return 0;
}

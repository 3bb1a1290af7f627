#include "Platform/AppCatalog.h"

#include "support/EventLoop.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Supplies two data folders under one temporary root, a user one and a system one, and a catalogue
// that searches them in that order.
class AppCatalogTest : public ::testing::Test {
protected:
    QString home() const { return m_home.path() + QStringLiteral("/home"); }
    QString system() const { return m_home.path() + QStringLiteral("/system"); }

    // Writes dataDir/applications/<relative> with the given [Desktop Entry] lines.
    static void write(const QString& dataDir, const QString& relative, const QString& body)
    {
        const QString path = dataDir + QStringLiteral("/applications/") + relative;
        // The relative name may contain a subfolder, as in kde/konsole.desktop, which has to exist
        // before the file can be opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failure here leaves only this helper; the test is marked failed but carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The leading comment line makes every test also check that the parser skips lines ahead
        // of the group header.
        file.write((QStringLiteral("# comment\n[Desktop Entry]\n") + body).toUtf8());
    }

    // The catalogue works with the fixture's clock, so advancing m_clock also affects catalogues
    // already created.
    AppCatalog catalog(const QString& locale = QStringLiteral("en_US"))
    {
        return AppCatalog(m_clock, {home(), system()}, locale);
    }

    QTemporaryDir m_home;
    ManualClock m_clock;
};

TEST_F(AppCatalogTest, IdsComeFromThePathAndEarlierFoldersWin)
{
    write(system(), QStringLiteral("org.example.Editor.desktop"),
          QStringLiteral("Type=Application\nName=System Editor\n"));
    write(home(), QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Type=Application\nName=My Editor\n"));
    write(system(), QStringLiteral("kde/konsole.desktop"), QStringLiteral("Type=Application\nName=Konsole\n"));
    write(home(), QStringLiteral("gone.desktop"), QStringLiteral("Type=Application\nName=Gone\nHidden=true\n"));
    write(system(), QStringLiteral("gone.desktop"), QStringLiteral("Type=Application\nName=Gone\n"));
    // A desktop file of another type than Application must not become an entry.
    write(system(), QStringLiteral("a-link.desktop"), QStringLiteral("Type=Link\nName=Web\nURL=https://example.org\n"));
    AppCatalog apps = catalog();

    EXPECT_EQ(apps.displayName(QStringLiteral("org.example.Editor")), QStringLiteral("My Editor"));
    EXPECT_EQ(apps.location(QStringLiteral("org.example.Editor")),
              home() + QStringLiteral("/applications/org.example.Editor.desktop"));
    // The ID is the path below the applications folder, with the slash turned into a dash and the
    // suffix dropped.
    EXPECT_EQ(apps.displayName(QStringLiteral("kde-konsole")), QStringLiteral("Konsole"));
    EXPECT_FALSE(apps.entry(QStringLiteral("gone"))); // hidden in the user's folder hides the system one
    EXPECT_FALSE(apps.entry(QStringLiteral("a-link")));
    EXPECT_FALSE(apps.entry(QStringLiteral("missing")));
}

TEST_F(AppCatalogTest, NamesFollowTheInterfaceLocale)
{
    // The lookup goes from the exact locale to the bare language and then to the plain name: pt_BR
    // has its own line, pt_PT falls back to pt, and sr_RS@latin drops the country but keeps the
    // modifier. The empty French name counts as absent, so fr_FR gets "Files".
    write(system(), QStringLiteral("files.desktop"),
          QStringLiteral("Type=Application\nName=Files\nName[de]=Dateien\nName[pt_BR]=Arquivos\nName[pt]=Ficheiros\n"
                         "Name[sr@latin]=Datoteke\nName[fr]=\n"));
    struct Case {
        const char* locale;
        const char* name;
    };
    for (const Case& c :
         {Case{"de_DE", "Dateien"}, Case{"de", "Dateien"}, Case{"pt_BR", "Arquivos"}, Case{"pt_PT", "Ficheiros"},
          Case{"sr_RS@latin", "Datoteke"}, Case{"fr_FR", "Files"}, Case{"ja_JP", "Files"}, Case{"C", "Files"}}) {
        AppCatalog apps = catalog(QLatin1String(c.locale));
        EXPECT_EQ(apps.displayName(QStringLiteral("files")), QString::fromUtf8(c.name)) << c.locale;
    }
}

TEST_F(AppCatalogTest, MatchesAWindowToItsEntry)
{
    write(system(), QStringLiteral("org.gnome.TextEditor.desktop"),
          QStringLiteral("Type=Application\nName=Text Editor\nExec=gnome-text-editor %U\n"));
    write(system(), QStringLiteral("org.kde.kate.desktop"),
          QStringLiteral("Type=Application\nName=Kate\nExec=kate -b %U\n"));
    // The program is the first word after env and its assignments, here keepassxc.
    write(system(), QStringLiteral("org.keepassxc.KeePassXC.desktop"),
          QStringLiteral("Type=Application\nName=KeePassXC\nExec=env QT_X=1 keepassxc %f\n"));
    // The quoted path contains a space, so splitting the line at blanks would cut the program
    // short.
    write(system(), QStringLiteral("code.desktop"),
          QStringLiteral("Type=Application\nName=Code\nExec=\"/opt/my apps/code\" --new\nStartupWMClass=Code-Main\n"));
    write(system(), QStringLiteral("firefox.desktop"),
          QStringLiteral("Type=Application\nName=Firefox\nExec=/usr/lib/firefox/firefox\n"));
    // Shares its program with the KeePassXC entry and has an ID that sorts before it, so neither
    // the program nor the order of IDs decides between them. The listed entry has to win because
    // this one is marked NoDisplay.
    write(system(), QStringLiteral("helper-keepassxc.desktop"),
          QStringLiteral("Type=Application\nName=Helper\nExec=keepassxc --helper\nNoDisplay=true\n"));
    AppCatalog apps = catalog();

    struct Case {
        const char* what;
        // In order: the GTK application ID, the KDE desktop file, the two WM_CLASS strings and the
        // path of the executable. An empty string means the window did not offer that hint.
        WindowHints hints;
        std::optional<QString> id;
    };
    // A bare program name in Exec matches an executable in whatever folder it lies, so
    // /usr/bin/gnome-text-editor finds its entry. An Exec with a path needs the same path:
    // /usr/local/bin/firefox shares only the file name with /usr/lib/firefox/firefox and finds
    // nothing.
    const QList<Case> cases{
        {"GTK application ID",
         {QStringLiteral("org.gnome.TextEditor"), {}, {}, QStringLiteral("X"), {}},
         QStringLiteral("org.gnome.TextEditor")},
        {"KDE desktop file with suffix",
         {{}, QStringLiteral("org.kde.kate.desktop"), {}, {}, {}},
         QStringLiteral("org.kde.kate")},
        {"KDE desktop file as a path",
         {{}, QStringLiteral("/usr/share/applications/org.kde.kate.desktop"), {}, {}, {}},
         QStringLiteral("org.kde.kate")},
        {"unknown GTK ID falls through to Exec",
         {QStringLiteral("org.unknown"), {}, {}, {}, QStringLiteral("/usr/bin/gnome-text-editor")},
         QStringLiteral("org.gnome.TextEditor")},
        {"StartupWMClass",
         {{}, {}, QStringLiteral("code"), QStringLiteral("Code-Main"), QStringLiteral("/elsewhere/x")},
         QStringLiteral("code")},
        {"entry ID equal to WM_CLASS in any case",
         {{}, {}, QStringLiteral("Navigator"), QStringLiteral("Firefox"), {}},
         QStringLiteral("firefox")},
        {"Exec program by name, after env, listed entry first",
         {{}, {}, QStringLiteral("keepassxc"), QStringLiteral("KeePassXC"), QStringLiteral("/usr/bin/keepassxc")},
         QStringLiteral("org.keepassxc.KeePassXC")},
        {"Exec given as a path must match the whole path",
         {{}, {}, {}, {}, QStringLiteral("/usr/local/bin/firefox")},
         std::nullopt},
        {"Exec path with quotes", {{}, {}, {}, {}, QStringLiteral("/opt/my apps/code")}, QStringLiteral("code")},
        {"nothing matches",
         {{}, {}, QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("/usr/bin/xterm")},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto entry = apps.match(c.hints);
        // Compares optionals, so the cases that expect no entry go through the same check.
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.id) << c.what;
    }
}

TEST_F(AppCatalogTest, AMissLooksAgainAtMostEveryFewSeconds)
{
    AppCatalog apps = catalog();
    EXPECT_FALSE(apps.entry(QStringLiteral("late")));
    write(home(), QStringLiteral("late.desktop"), QStringLiteral("Type=Application\nName=Late\n"));
    // Half the interval is too early for another look, and the second half below completes it.
    // Both entry() and match() must hold back until then.
    m_clock.advance(AppCatalog::refreshInterval / 2);
    EXPECT_FALSE(apps.entry(QStringLiteral("late")));
    EXPECT_FALSE(apps.match({{}, {}, {}, QStringLiteral("late"), {}}));
    m_clock.advance(AppCatalog::refreshInterval / 2);
    // The first lookup after the interval is made through match(), which therefore has to refresh
    // by itself; entry() then finds the same file.
    EXPECT_TRUE(apps.match({{}, {}, {}, QStringLiteral("late"), {}}));
    EXPECT_TRUE(apps.entry(QStringLiteral("late")));
}

// The picker lists the applications at each opening: one installed or removed meanwhile is there or gone, with no
// time passing on the catalogue's clock.
TEST_F(AppCatalogTest, EachListingReadsTheFoldersAsTheyAreNow)
{
    write(system(), QStringLiteral("a.desktop"), QStringLiteral("Type=Application\nName=Alpha\n"));
    AppCatalog apps = catalog();
    const auto names = [&] {
        QStringList found;
        for (const DesktopEntry& e : apps.applications())
            found.append(e.name);
        return found;
    };
    EXPECT_EQ(names(), QStringList{QStringLiteral("Alpha")});
    write(home(), QStringLiteral("b.desktop"), QStringLiteral("Type=Application\nName=Beta\n")); // a folder made now
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    ASSERT_TRUE(QFile::remove(system() + QStringLiteral("/applications/a.desktop")));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Beta")});
    EXPECT_FALSE(apps.entry(QStringLiteral("a")));
}

// Between listings, the catalogue hears of changes to the application folders (and of the user's folder being
// made), says so, and its next lookup reads them again.
TEST_F(AppCatalogTest, AChangedFolderIsReadAgainAtTheNextLookup)
{
    write(system(), QStringLiteral("kde/old.desktop"), QStringLiteral("Type=Application\nName=Old\n"));
    QDir().mkpath(home());
    AppCatalog apps = catalog();
    ASSERT_TRUE(apps.entry(QStringLiteral("kde-old")));
    QSignalSpy changes(&apps, &AppCatalog::changed);

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* id;
        bool installed;
    };
    const Step steps[] = {
        {"installed in the user's folder, which did not exist",
         [&] { write(home(), QStringLiteral("new.desktop"), QStringLiteral("Type=Application\nName=New\n")); }, "new",
         true},
        {"renamed in the user's folder",
         [&] {
             QFile::rename(home() + QStringLiteral("/applications/new.desktop"),
                           home() + QStringLiteral("/applications/newer.desktop"));
         },
         "new", false},
        {"removed from a subfolder", [&] { QFile::remove(system() + QStringLiteral("/applications/kde/old.desktop")); },
         "kde-old", false},
    };
    for (const Step& step : steps) {
        const qsizetype before = changes.count();
        step.change();
        ASSERT_TRUE(EventLoop::waitUntil([&] { return changes.count() > before; }, 10000)) << step.what;
        EXPECT_EQ(bool(apps.entry(QString::fromLatin1(step.id))), step.installed) << step.what;
    }
    EXPECT_TRUE(apps.entry(QStringLiteral("newer")));
}

// An installer that writes a new entry in place: the folder tells of the file while it is still empty, and tells
// nothing of what is written into it afterwards. The entry is read once written, with no time passing on the
// catalogue's clock.
TEST_F(AppCatalogTest, AnEntryWrittenIntoItsFileAfterTheFileAppearedIsReadOnceWritten)
{
    QDir().mkpath(home() + QStringLiteral("/applications"));
    AppCatalog apps = catalog();
    EXPECT_FALSE(apps.entry(QStringLiteral("late")));
    QSignalSpy changes(&apps, &AppCatalog::changed);

    QFile file(home() + QStringLiteral("/applications/late.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(EventLoop::waitUntil([&] { return changes.count() > 0; }, 10000));
    EXPECT_FALSE(apps.entry(QStringLiteral("late"))) << "read while still empty";

    const qsizetype before = changes.count();
    file.write("[Desktop Entry]\nType=Application\nName=Late\n");
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(EventLoop::waitUntil([&] { return changes.count() > before; }, 10000));
    EXPECT_EQ(apps.displayName(QStringLiteral("late")), QStringLiteral("Late"));
}

TEST_F(AppCatalogTest, ListsTheApplicationsThatAskToBeShownByName)
{
    write(system(), QStringLiteral("b.desktop"), QStringLiteral("Type=Application\nName=beta\nIcon=b\n"));
    write(system(), QStringLiteral("a.desktop"), QStringLiteral("Type=Application\nName=Zeta\n"));
    write(system(), QStringLiteral("c.desktop"), QStringLiteral("Type=Application\nName=Alpha\n"));
    write(system(), QStringLiteral("d.desktop"), QStringLiteral("Type=Application\nName=Daemon\nNoDisplay=true\n"));
    AppCatalog apps = catalog();
    QStringList names;
    for (const DesktopEntry& e : apps.applications())
        names.append(e.name);
    // The order ignores case: a plain comparison of characters would put "Zeta" before "beta". It
    // also differs from the order of the file names, which would start with "Zeta".
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Zeta")}));
}

TEST_F(AppCatalogTest, IconsComeFromTheEntrysPathOrThePixmapsFolder)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString absolute = m_home.path() + QStringLiteral("/icon.png");
    ASSERT_TRUE(image.save(absolute));
    QDir().mkpath(system() + QStringLiteral("/pixmaps"));
    // The entry names this image without folder or suffix, so the catalogue has to find it in the
    // pixmaps folder of a data directory.
    ASSERT_TRUE(image.save(system() + QStringLiteral("/pixmaps/tovanelle-test-pixmap.png")));
    write(system(), QStringLiteral("abs.desktop"),
          QStringLiteral("Type=Application\nName=A\nIcon=") + absolute + u'\n');
    write(system(), QStringLiteral("pix.desktop"),
          QStringLiteral("Type=Application\nName=P\nIcon=tovanelle-test-pixmap\n"));
    write(system(), QStringLiteral("gone.desktop"),
          QStringLiteral("Type=Application\nName=G\nIcon=/no/such/icon.png\n"));
    write(system(), QStringLiteral("none.desktop"), QStringLiteral("Type=Application\nName=N\n"));
    AppCatalog apps = catalog();
    EXPECT_FALSE(apps.icon(QStringLiteral("abs")).isNull());
    EXPECT_FALSE(apps.icon(QStringLiteral("pix")).isNull());
    // A file that does not exist, an entry without an icon and an unknown ID all give a null icon.
    EXPECT_TRUE(apps.icon(QStringLiteral("gone")).isNull());
    EXPECT_TRUE(apps.icon(QStringLiteral("none")).isNull());
    EXPECT_TRUE(apps.icon(QStringLiteral("unknown")).isNull());
}

// Opening a FIFO for reading waits for a writer: an entry naming one must not hold the window that shows its icon.
TEST_F(AppCatalogTest, AnIconThatIsNoRegularFileIsNone)
{
    const QString fifo = m_home.path() + QStringLiteral("/icon.png");
    // The name ends in .png, so the suffix alone does not reveal that this is no image file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(system() + QStringLiteral("/pixmaps"));
    // The second FIFO is reached by icon name, which takes the lookup through the pixmaps folder
    // instead of the absolute path.
    const QString pixmapFifo = system() + QStringLiteral("/pixmaps/tovanelle-test-fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pixmapFifo).constData(), 0600), 0);
    write(system(), QStringLiteral("fifo.desktop"), QStringLiteral("Type=Application\nName=F\nIcon=") + fifo + u'\n');
    write(system(), QStringLiteral("pixfifo.desktop"),
          QStringLiteral("Type=Application\nName=Q\nIcon=tovanelle-test-fifo\n"));
    // A device that delivers data without end, which is no regular file either.
    write(system(), QStringLiteral("dev.desktop"), QStringLiteral("Type=Application\nName=D\nIcon=/dev/zero\n"));

    // Should a read wait, a writer that opens and closes the FIFO ends it, so the test fails instead of hanging.
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done) {
            if (std::chrono::steady_clock::now() >= deadline) {
                for (const QString& path : {fifo, pixmapFifo}) {
                    // A non-blocking open for writing fails while nobody has the FIFO open for
                    // reading. A valid descriptor therefore proves that a reader is there, and
                    // closing it gives that reader the end of the file.
                    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        released = true;
                        ::close(fd);
                    }
                }
            }
            // The loop goes on after a release, so a wait on the other FIFO is ended as well.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    AppCatalog apps = catalog();
    for (const char* id : {"fifo", "pixfifo", "dev"}) {
        const QIcon icon = apps.icon(QString::fromLatin1(id));
        // Must not be a fatal assertion: returning from the test here would destroy a thread that
        // is still joinable, which terminates the program.
        EXPECT_TRUE(icon.isNull()) << id;
        // An icon may read its file only when a pixmap is requested, so this forces any read that
        // was put off.
        icon.pixmap(24);
    }
    // Has to be set before the join, as the thread's loop ends on nothing else.
    done = true;
    releaser.join();
    EXPECT_FALSE(released) << "the catalogue waited on a FIFO";
}

TEST(DesktopEntry, ProgramOfExec)
{
    struct Case {
        const char* exec;
        const char* program;
    };
    // Quotes are removed and a backslash inside them escapes the next character, so "/opt/q\"uote"
    // gives /opt/q"uote. An env prefix is skipped along with its assignments, leaving bar. Leading
    // blanks are ignored, and an empty line gives an empty program.
    for (const Case& c : {Case{"foo %U", "foo"}, Case{"/usr/bin/foo", "/usr/bin/foo"},
                          Case{"\"/opt/a b/foo\" --x", "/opt/a b/foo"}, Case{"\"/opt/q\\\"uote\"", "/opt/q\"uote"},
                          Case{"env A=1 B=2 bar -x", "bar"}, Case{"", ""}, Case{"   spaced   args", "spaced"}}) {
        EXPECT_EQ(DesktopEntry::programOf(QString::fromUtf8(c.exec)), QString::fromUtf8(c.program)) << c.exec;
    }
}
} // namespace

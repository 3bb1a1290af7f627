#include "Support/FrameworkLanguage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMutex>
#include <QThread>
#include <QTranslator>

#include <memory>
#include <mutex>

namespace {

struct State {
    QMutex lock;
    std::optional<QString> code;
    // Catalogue directory "|" code → its loaded translator. Only grows; misses are not remembered.
    QHash<QString, std::shared_ptr<QTranslator>> cache;
};

State& state()
{
    // Never destroyed: translations may be asked for until the very end of the process.
    static State* s = new State;
    return *s;
}

QString cacheKey(const QString& code)
{
    return FrameworkLanguage::translationsDirectory() + u'|' + code;
}

std::shared_ptr<QTranslator> cachedTranslator(const QString& code)
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    return s.cache.value(cacheKey(code));
}

// Loads on the thread that switches the language, never from inside a translation: loading asks the
// application's translator list, whose lock the translating thread already holds.
std::shared_ptr<QTranslator> loadTranslator(const QString& code)
{
    State& s = state();
    if (auto cached = cachedTranslator(code))
        return cached;
    const QString directory = FrameworkLanguage::translationsDirectory();
    const QString file = FrameworkLanguage::catalogueFile(code, directory);
    if (file.isEmpty())
        return nullptr;
    auto translator = std::make_shared<QTranslator>();
    if (!translator->load(file))
        return nullptr;
    QMutexLocker locker(&s.lock);
    s.cache.insert(cacheKey(code), translator);
    return translator;
}

// Sits in the application's translator list for the whole run and answers Qt's own texts from the
// catalogue of the forced language; with no forced language it has nothing to say, so Qt keeps its
// untranslated texts.
class RedirectingTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        const auto code = FrameworkLanguage::code();
        if (!code)
            return {};
        const auto translator = cachedTranslator(*code);
        return translator ? translator->translate(context, sourceText, disambiguation, n) : QString();
    }
};

RedirectingTranslator* redirectingTranslator = nullptr;

void installInApplication()
{
    QCoreApplication::installTranslator(redirectingTranslator);
}

// Widgets that cache translated texts (button boxes, dialogs) refresh them on this event.
void announceLanguageChange()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &event);
    } else {
        QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
    }
}

} // namespace

void FrameworkLanguage::installOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        redirectingTranslator = new RedirectingTranslator;
        // Runs at once when the application object exists, else from its constructor.
        qAddPreRoutine(&installInApplication);
    });
}

void FrameworkLanguage::setCode(const std::optional<QString>& code)
{
    if (code)
        loadTranslator(*code);
    State& s = state();
    bool changed = false;
    {
        QMutexLocker locker(&s.lock);
        changed = s.code != code;
        s.code = code;
    }
    if (changed)
        announceLanguageChange();
}

std::optional<QString> FrameworkLanguage::code()
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    return s.code;
}

QString FrameworkLanguage::translate(const QString& code, const char* context, const char* sourceText)
{
    const auto translator = loadTranslator(code);
    const QString text = translator ? translator->translate(context, sourceText) : QString();
    return text.isEmpty() ? QString::fromUtf8(sourceText) : text;
}

QStringList FrameworkLanguage::catalogueNames(const QString& code)
{
    if (code.isEmpty() || code.startsWith(u"en"))
        return {};
    QString exact = code;
    if (code == u"zh-Hans")
        exact = QStringLiteral("zh_CN");
    else if (code == u"zh-Hant")
        exact = QStringLiteral("zh_TW");
    else
        exact.replace(u'-', u'_');
    QStringList names{QStringLiteral("qtbase_") + exact};
    const QString prefix = code.left(2);
    if (prefix != exact)
        names.append(QStringLiteral("qtbase_") + prefix);
    return names;
}

QString FrameworkLanguage::catalogueFile(const QString& code, const QString& directory)
{
    for (const QString& name : catalogueNames(code)) {
        const QString path = directory + u'/' + name + QStringLiteral(".qm");
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString FrameworkLanguage::translationsDirectory()
{
    static const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return directory;
}

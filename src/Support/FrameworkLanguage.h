#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Makes Qt's own texts (standard buttons, the context menus of text fields, file dialogs) follow the
// interface language, also right after a switch at run time. One translator is installed for the whole
// run; it answers from the Qt catalogue of the forced language. Any thread that translates reaches it, so
// the forced code and the catalogue cache are shared state behind one mutex, which is never held while a
// catalogue is loaded or asked for a text.
class FrameworkLanguage {
public:
    // Installs the translator at most once per run. Safe to call before the application object exists:
    // it is then installed when that object is made. Call from the main thread.
    static void installOnce();

    // The language code forced on Qt's texts (an interface language code); none: Qt's untranslated texts.
    static void setCode(const std::optional<QString>& code);
    static std::optional<QString> code();

    // sourceText as Qt's catalogue of the interface language code translates it in context, whatever
    // language is forced; sourceText itself when the catalogue has no such text or the code none. Not for
    // use inside a translation (it may load the catalogue).
    static QString translate(const QString& code, const char* context, const char* sourceText);

    // The Qt catalogue names tried for a code, most specific first ("zh-Hans" → qtbase_zh_CN, qtbase_zh;
    // "pt-BR" → qtbase_pt_BR, qtbase_pt); none for English, whose texts are the untranslated ones.
    static QStringList catalogueNames(const QString& code);
    // The first of those catalogues that exists in directory, as a file path; empty when none does.
    static QString catalogueFile(const QString& code, const QString& directory);
    // Where the system keeps Qt's catalogues.
    static QString translationsDirectory();
};

#pragma once

#include <QHash>
#include <QString>

#include <optional>

// One application's desktop entry (its [Desktop Entry] group), as far as naming and matching need it.
struct DesktopEntry {
    QString id;                             // the entry ID without ".desktop": applications/a/b.desktop is "a-b"
    QString path;                           // the file
    QString name;                           // Name
    QHash<QString, QString> localizedNames; // Name[xx] and Name[xx_YY], by locale key
    QString icon;                           // Icon: a theme name or an absolute path
    QString execProgram;                    // the program Exec starts (after any leading "env VAR=…")
    QString startupWMClass;                 // StartupWMClass
    bool noDisplay = false;                 // NoDisplay: not listed, still matched
    bool hidden = false;                    // Hidden: the entry is deleted

    // Name in the locale (e.g. "de_DE", "sr_RS@latin"): Name[lang_COUNTRY@MOD], Name[lang_COUNTRY],
    // Name[lang@MOD], Name[lang], then Name.
    QString nameIn(const QString& locale) const;

    // Reads an application entry; none when the file is unreadable, has no [Desktop Entry] group or
    // is not of Type=Application.
    static std::optional<DesktopEntry> read(const QString& path, const QString& id);
    // The program of an Exec value, unquoted; empty when there is none.
    static QString programOf(const QString& exec);
};

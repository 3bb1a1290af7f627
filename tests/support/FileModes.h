#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include <sys/types.h>

// File modes as the tests check them: what others may do with the application's files.
namespace FileModes {
// The permission bits of a path itself (a symbolic link is not followed), or -1 when it is missing.
int of(const QString& path);
// Every path at and under root that is not private (a folder other than 0700, a file other than 0600), one
// a line as "path (kind) 0NNN"; links are listed, never followed. Empty when all are private.
std::string notPrivate(const QString& root);
// Writes bytes with the process's umask, as any other program (or an earlier version) would.
bool writeWithUmask(const QString& path, const QByteArray& bytes);

// Sets the umask for its lifetime.
class Umask {
public:
    explicit Umask(mode_t mask);
    ~Umask();
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};
} // namespace FileModes

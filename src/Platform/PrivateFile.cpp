/*
 * Sets mode 0600 through the open descriptor as well as at creation, because the permissions
 * passed to open() do not change a file that already exists.
 */
#include "Platform/PrivateFile.h"

#include <QFile>

#include <sys/stat.h>

namespace PrivateFile {
bool openForAppend(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    restrict(file);
    return true;
}

void restrict(QFileDevice& file)
{
    struct stat st {};
    if (::fstat(file.handle(), &st) == 0 && (st.st_mode & 07777) != 0600)
        ::fchmod(file.handle(), 0600);
}
} // namespace PrivateFile

// Writes the manual page and the bash completion from the command table, at
// build time, so that they say what `snapdredge --help` says.
// Usage: snapdredge-docs MANPAGE_FILE COMPLETION_FILE

#include "cli/bashcompletion.h"
#include "cli/manpage.h"

#include <QSaveFile>
#include <cstdio>

namespace {

bool write(const char *path, const QString &text)
{
    QSaveFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    std::fprintf(stderr, "snapdredge-docs: cannot write %s: %s\n", path, qPrintable(file.errorString()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: snapdredge-docs MANPAGE_FILE COMPLETION_FILE\n");
        return 2;
    }
    return write(argv[1], ManPage::text()) && write(argv[2], BashCompletion::script()) ? 0 : 1;
}

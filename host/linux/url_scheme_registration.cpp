#include "url_scheme_registration.h"

#include "tolvan/native_log.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace tolvan {
namespace {

constexpr char kDesktopFileName[] = "tolvan.desktop";
constexpr char kSchemeMimeType[] = "x-scheme-handler/tolvan";

void logLine(const QString& message) { nativeLogLine("host", message); }

}  // namespace

QString quoteExecArgument(const QString& argument) {
    // Inside the quotes ", `, $ and \ take a backslash; the key's value is itself an escaped
    // string, which doubles every backslash. A literal % is written %%.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'\\') {
            quoted += QStringLiteral("\\\\\\\\");
        } else if (c == u'"' || c == u'`' || c == u'$') {
            quoted += QStringLiteral("\\\\") + c;
        } else if (c == u'%') {
            quoted += QStringLiteral("%%");
        } else {
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

QString urlSchemeDesktopEntry(const QString& programPath) {
    // A line break would end the Exec line and let the path add keys of its own.
    for (const QChar c : programPath) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    }
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Tolvan\n"
               "Exec=%1 -- %u\n"
               "Terminal=false\n"
               "NoDisplay=true\n"
               "MimeType=%2;\n")
        .arg(quoteExecArgument(programPath), QString::fromLatin1(kSchemeMimeType));
}

bool registerUrlScheme(const QString& applicationsFolder, const QString& programPath) {
    const QString entry = urlSchemeDesktopEntry(programPath);
    if (entry.isEmpty() || applicationsFolder.isEmpty()) {
        logLine(QStringLiteral("cannot describe this program in a desktop entry"));
        return false;
    }
    if (!QDir().mkpath(applicationsFolder)) {
        logLine(QStringLiteral("cannot create %1").arg(applicationsFolder));
        return false;
    }
    const QString path = QDir(applicationsFolder).filePath(QString::fromLatin1(kDesktopFileName));
    // An entry that already says the same is left alone: rewriting it (and syncing it to
    // the disk) on every start costs milliseconds for nothing.
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == entry.toUtf8()) return true;
    current.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit()) {
        logLine(QStringLiteral("cannot write the desktop entry: %1").arg(file.errorString()));
        return false;
    }
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess::startDetached(xdgMime, {QStringLiteral("default"), QString::fromLatin1(kDesktopFileName),
                                          QString::fromLatin1(kSchemeMimeType)});
    }
    return true;
}

}  // namespace tolvan

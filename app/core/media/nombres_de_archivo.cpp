/*
 * Makes the names and paths under which media files reach the disk. Text from messages and
 * addresses passes through nombreSeguro, which filters, trims and then cuts it; nombreParaGuardar
 * and rutaLibre both send their names through it. rutaDentroDe works the other way: it repairs
 * nothing and refuses a name that would leave the folder. carpetaDeClave has a stricter filter of
 * its own. Nothing here creates a file or folder; rutaLibre and rutaDentroDe just look at what is
 * on the disk.
 */
#include "core/media/nombres_de_archivo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tolvan {
namespace {

// Cuts by code points rather than UTF-16 units, so a character stored as a surrogate pair is not
// split in half. A count beyond the end gives the whole text. The count must not be negative:
// fromUcs4 reads a size of -1 as zero-terminated text.
QString primerosCodigos(const QString& texto, qsizetype n) {
    const QList<uint> codigos = texto.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codigos.constData()), std::min(n, codigos.size()));
}

qsizetype codigosDe(const QString& texto) { return texto.toUcs4().size(); }

// The marks and embeddings that change the order in which a name is shown: U+061C, U+200E,
// U+200F, U+202A to U+202E and U+2066 to U+2069.
bool esControlBidireccional(ushort u) {
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// The extension, when given, includes its dot and is compared without regard to case:
// "informe.PDF" fits ".pdf". With no extension to compare, any ending of 2 to 5 letters or digits
// is enough, so "hola.mundo" counts as a file name then, but not beside ".pdf".
bool esNombreDeArchivo(const QString& t, const QString& ext) {
    if (t.contains(u'\n') || t.contains(u'\r')) return false;
    static const QRegularExpression final(QStringLiteral("\\.([A-Za-z0-9]{2,5})$"));
    const auto m = final.match(t);
    if (!m.hasMatch()) return false;
    if (ext.isEmpty()) return true;
    return QString(u'.' + m.captured(1)).compare(ext, Qt::CaseInsensitive) == 0;
}

// Looks at the path's last segment, so a query does not disturb it: "/a/foto.jpg?x=1" gives
// ".jpg". A segment whose sole dot comes first, such as ".env", has no extension. The result is
// not cleaned here.
QString extensionDeUrl(const QString& url) {
    const QUrl u(url);
    if (!u.isValid()) return {};
    const QString segmento = u.fileName();
    const qsizetype punto = segmento.lastIndexOf(u'.');
    if (punto <= 0) return {};
    return segmento.mid(punto);
}

}  // namespace

QString nombreSeguro(const QString& nombre) {
    QString s;
    s.reserve(nombre.size());
    for (const QChar c : nombre) {
        const ushort u = c.unicode();
        // Bidirectional controls go: they make "…fdp.exe" read as "…exe.pdf".
        if (esControlBidireccional(u)) continue;
        // A control character becomes a blank instead of vanishing, so "a\tb" stays two words; the
        // runs of blanks this makes are joined below.
        if (u < 32 || u == 127) {
            s += u' ';
        } else if (QStringLiteral("<>:\"/\\|?*").contains(c)) {
            s += u'_';
        } else {
            s += c;
        }
    }
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    s = s.replace(blancos, QStringLiteral(" ")).trimmed();
    while (!s.isEmpty() && (s.back() == u'.' || s.back() == u' ')) s.chop(1);
    // Tested after the trimming, because a name such as "..." becomes empty there.
    if (s.isEmpty()) return QStringLiteral("archivo");
    // Windows reserves these names with an extension too: "CON.txt" becomes "_CON.txt".
    // "console.txt" passes, as the device name must be followed by a dot or the end.
    static const QRegularExpression reservado(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Done before the length is measured, so the added character counts towards the 120.
    if (reservado.match(s).hasMatch()) s.prepend(u'_');
    if (codigosDe(s) <= 120) return s;
    const qsizetype punto = s.lastIndexOf(u'.');
    const QString ext = punto > 0 ? s.mid(punto) : QString();
    if (!ext.isEmpty() && codigosDe(ext) < 120) {
        // The head gives way to the extension: with ".pdf" it keeps 116 code points, 120 in all.
        QString cabeza = primerosCodigos(s, 120 - codigosDe(ext));
        while (!cabeza.isEmpty() && cabeza.back().isSpace()) cabeza.chop(1);
        return cabeza + ext;
    }
    // Cut anywhere, the name may end in a blank or a dot again: they go, as above.
    QString corto = primerosCodigos(s, 120);
    while (!corto.isEmpty() && (corto.back() == u'.' || corto.back().isSpace())) corto.chop(1);
    // Empty is still possible: 120 dots followed by 119 letters have an extension of 120 code
    // points, too long to keep, and the cut leaves nothing but dots.
    return corto.isEmpty() ? QStringLiteral("archivo") : corto;
}

QString nombreParaGuardar(const QString& url, const QString& tipo, const QString& texto, const QDateTime& ahora) {
    const QString t = texto.trimmed();
    const QString ext = extensionDeUrl(url);
    // For "file" any text that is not blank is taken as the name. For other kinds it must look
    // like a file name and agree with the address's extension, so an ordinary caption is not used
    // as one.
    if (!t.isEmpty() && (tipo == QLatin1String("file") || esNombreDeArchivo(t, ext))) return nombreSeguro(t);
    QString clase = QStringLiteral("archivo");
    if (tipo == QLatin1String("image") || tipo == QLatin1String("foto") || tipo == QLatin1String("captura")) {
        clase = QStringLiteral("foto");
    } else if (tipo == QLatin1String("video")) {
        clase = QStringLiteral("video");
    } else if (tipo == QLatin1String("audio")) {
        clase = QStringLiteral("audio");
    }
    // Dots stand between the hours, minutes and seconds because nombreSeguro would turn colons
    // into "_".
    const QString fecha = ahora.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    return nombreSeguro(QStringLiteral("Tolvan ") + clase + u' ' + fecha + ext);
}

std::optional<QString> rutaDentroDe(const QString& carpeta, const QString& nombre) {
    if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..") || nombre.contains(u'/') ||
        nombre.contains(u'\\') || QDir::isAbsolutePath(nombre)) {
        return std::nullopt;
    }
    const QString base = QDir::cleanPath(QFileInfo(carpeta).absoluteFilePath());
    const QString ruta = base + u'/' + nombre;
    // A link already at that name must not lead out of the folder.
    const QFileInfo info(ruta);
    if (info.isSymLink()) {
        const QString destino = QFileInfo(info.symLinkTarget()).absolutePath();
        // The link's target must lie directly in the folder. The folder's canonical path is used,
        // so that a folder itself reached through a link still matches.
        if (QDir::cleanPath(destino) != QDir::cleanPath(QFileInfo(base).canonicalFilePath())) return std::nullopt;
    }
    if (QFileInfo(ruta).absolutePath() != base) return std::nullopt;
    return ruta;
}

QString rutaLibre(const QString& carpeta, const QString& nombre) {
    const QString seguro = nombreSeguro(nombre);
    const QString base = QDir::cleanPath(QFileInfo(carpeta).absoluteFilePath());
    // nombreSeguro leaves no separator and never "." or "..": the name is one entry of the
    // folder. A link planted at a name counts as taken, so it is never written through.
    QString candidata = base + u'/' + seguro;
    const QString elegido = seguro;
    // The number goes before the last extension: "a.tar.gz" becomes "a.tar (1).gz". A leading dot
    // starts no extension.
    const qsizetype punto = elegido.lastIndexOf(u'.');
    const QString raiz = punto > 0 ? elegido.left(punto) : elegido;
    const QString ext = punto > 0 ? elegido.mid(punto) : QString();
    // exists() follows links and says false for one whose target is missing, hence the separate
    // link test.
    for (int n = 1; QFileInfo::exists(candidata) || QFileInfo(candidata).isSymLink(); ++n) {
        candidata = base + u'/' + raiz + QStringLiteral(" (") + QString::number(n) + u')' + ext;
    }
    return candidata;
}

QString carpetaDeClave(const QString& clave) {
    static const QRegularExpression cortes(QStringLiteral("[/\\\\?#]"));
    const QStringList piezas = clave.split(cortes);
    QString ultima;
    // Searched from the end past empty pieces, so "a/42/" gives "42" and "a/b.pdf?v=2" gives
    // "v=2", which becomes "v_2" below.
    for (auto it = piezas.crbegin(); it != piezas.crend(); ++it) {
        if (!it->isEmpty()) {
            ultima = *it;
            break;
        }
    }
    QString limpia;
    for (const QChar c : ultima) {
        // The range test is needed because isLetterOrNumber also accepts letters outside ASCII,
        // such as "ñ".
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'_' || c == u'-';
        limpia += ok ? c : u'_';
    }
    while (limpia.startsWith(u'.')) limpia.remove(0, 1);
    return limpia.isEmpty() ? QStringLiteral("archivo") : limpia;
}

}  // namespace tolvan

/*
 * Sorts file names into kinds, labels and yes/no answers from the text after the last dot, plus a
 * MIME type for videos; the contents are not read. The class, label, picture, audio and PDF checks
 * go through extensionDeArchivo, while the video and executable checks find the dot themselves and
 * so also accept a name such as ".mp4" or ".desktop". Each function has its own list, so a new
 * extension must be added to every list it concerns.
 */
#include "core/media/tipos_de_archivo.h"

#include <QSet>

namespace tolvan {
namespace {

// The comparison is exact, so both the extension and the list must be in lower case. An empty
// extension matches none of the lists used here.
bool en(const QString& ext, std::initializer_list<const char*> lista) {
    for (const char* e : lista) {
        if (ext == QLatin1String(e)) return true;
    }
    return false;
}

}  // namespace

QString extensionDeArchivo(const QString& nombre) {
    const QString t = nombre.trimmed();
    const qsizetype punto = t.lastIndexOf(u'.');
    // One test covers no dot (-1) and a leading dot (0): ".bashrc" and "informe." give an empty
    // extension, "copia.tar.GZ" gives "gz".
    if (punto <= 0 || punto == t.size() - 1) return {};
    return t.mid(punto + 1).toLower();
}

// Narrower than ClaseDeArchivo::imagen: "heic" and "svg" are classed as pictures but fail here.
bool esFotoVisible(const QString& nombre) {
    return en(extensionDeArchivo(nombre), {"png", "jpg", "jpeg", "gif", "webp", "bmp"});
}

// Takes the audio class's list without "flac".
bool esAudioReproducible(const QString& nombre) {
    return en(extensionDeArchivo(nombre), {"mp3", "m4a", "aac", "wav", "ogg", "oga", "opus"});
}

bool esPdf(const QString& nombre) { return extensionDeArchivo(nombre) == QLatin1String("pdf"); }

// The lists share no extension, so their order does not change the result; keep it so when adding
// one, since the first match wins.
ClaseDeArchivo claseDeArchivo(const QString& nombre) {
    const QString e = extensionDeArchivo(nombre);
    if (e == QLatin1String("pdf")) return ClaseDeArchivo::pdf;
    if (en(e, {"png", "jpg", "jpeg", "gif", "webp", "bmp", "heic", "svg"})) return ClaseDeArchivo::imagen;
    if (en(e, {"mp4", "mov", "webm", "mkv", "avi", "m4v"})) return ClaseDeArchivo::video;
    if (en(e, {"mp3", "m4a", "aac", "wav", "ogg", "oga", "opus", "flac"})) return ClaseDeArchivo::audio;
    if (en(e, {"doc", "docx", "odt", "rtf", "pages"})) return ClaseDeArchivo::documento;
    if (en(e, {"xls", "xlsx", "xlsm", "ods", "csv", "tsv", "numbers"})) return ClaseDeArchivo::hoja;
    if (en(e, {"ppt", "pptx", "odp", "key"})) return ClaseDeArchivo::presentacion;
    if (en(e, {"txt", "md", "log"})) return ClaseDeArchivo::texto;
    if (en(e, {"zip", "rar", "7z", "tar", "gz"})) return ClaseDeArchivo::comprimido;
    if (en(e, {"json", "xml", "html", "htm", "js", "ts", "py", "sql", "yaml", "yml"})) return ClaseDeArchivo::codigo;
    return ClaseDeArchivo::otro;
}

QString rotuloDeTipo(const QString& nombre) {
    const QString e = extensionDeArchivo(nombre);
    if (en(e, {"doc", "docx"})) return QStringLiteral("Word");
    if (en(e, {"xls", "xlsx", "xlsm"})) return QStringLiteral("Excel");
    if (en(e, {"ppt", "pptx"})) return QStringLiteral("PowerPoint");
    // Gives both spellings one label; "jpg" reaches "JPG" through the upper-casing below.
    if (e == QLatin1String("jpeg")) return QStringLiteral("JPG");
    // Longer extensions get no label: "pages" (5) becomes "PAGES", while "numbers" (7) gives an
    // empty one.
    if (e.isEmpty() || e.size() > 5) return {};
    return e.toUpper();
}

// The separator appears only between two non-empty parts: "acta.docx" with " 2 MB " gives "Word ·
// 2 MB", and without a detail just "Word".
QString detalleDeArchivo(const QString& nombre, const QString& detalle) {
    const QString rotulo = rotuloDeTipo(nombre);
    const QString d = detalle.trimmed();
    if (rotulo.isEmpty()) return d;
    if (d.isEmpty()) return rotulo;
    return rotulo + QStringLiteral(" · ") + d;
}

bool esVideoPorNombre(const QString& nombre, const QString& tipo) {
    // A video MIME type decides at once, whatever the name. Another type does not rule a video
    // out: the extension is still tried.
    if (tipo.startsWith(QLatin1String("video/"))) return true;
    const qsizetype punto = nombre.lastIndexOf(u'.');
    if (punto < 0) return false;
    return en(nombre.mid(punto + 1).toLower(), {"mp4", "mov", "webm", "mkv", "avi", "m4v"});
}

bool esEjecutableOGuion(const QString& nombre) {
    // By the text after the last dot (a name that is only ".desktop" counts too).
    const QString t = nombre.trimmed();
    const qsizetype punto = t.lastIndexOf(u'.');
    if (punto < 0) return false;
    // Built once, on the first call. Entries must be in lower case because the lookup lowers the
    // name's ending. Some, such as "js", "py" and "html", are also ClaseDeArchivo::codigo, so the
    // class alone does not tell whether a file is in this set.
    static const QSet<QString> tipos = {
        QStringLiteral("exe"),     QStringLiteral("msi"),      QStringLiteral("bat"),  QStringLiteral("cmd"),
        QStringLiteral("com"),     QStringLiteral("scr"),      QStringLiteral("pif"),  QStringLiteral("cpl"),
        QStringLiteral("ps1"),     QStringLiteral("psm1"),     QStringLiteral("vbs"),  QStringLiteral("vbe"),
        QStringLiteral("js"),      QStringLiteral("jse"),      QStringLiteral("wsf"),  QStringLiteral("wsh"),
        QStringLiteral("hta"),     QStringLiteral("lnk"),      QStringLiteral("reg"),  QStringLiteral("jar"),
        QStringLiteral("sh"),      QStringLiteral("bash"),     QStringLiteral("zsh"),  QStringLiteral("csh"),
        QStringLiteral("ksh"),     QStringLiteral("command"),  QStringLiteral("run"),  QStringLiteral("bin"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("py"),   QStringLiteral("pyw"),
        QStringLiteral("pl"),      QStringLiteral("rb"),       QStringLiteral("php"),  QStringLiteral("deb"),
        QStringLiteral("rpm"),     QStringLiteral("apk"),      QStringLiteral("app"),  QStringLiteral("dmg"),
        QStringLiteral("pkg"),     QStringLiteral("msix"),     QStringLiteral("appx"), QStringLiteral("scpt"),
        QStringLiteral("url"),     QStringLiteral("inf"),      QStringLiteral("elf"),  QStringLiteral("so"),
        QStringLiteral("dll"),     QStringLiteral("chm"),      QStringLiteral("msc"),  QStringLiteral("iso"),
        QStringLiteral("vhd"),     QStringLiteral("vhdx"),     QStringLiteral("jnlp"), QStringLiteral("html"),
        QStringLiteral("htm")};
    return tipos.contains(t.mid(punto + 1).toLower());
}

}  // namespace tolvan

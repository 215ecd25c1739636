/*
 * Turns an event into an .ics file on disk and hands it to the system. agregarEventoAlCalendario
 * renders the event to UTF-8 bytes, gets the private folder and passes both to escribir, which
 * asks rutaEn for a checked path, whose last part comes from nombreDeArchivoIcs. A step that fails
 * yields nothing and the later ones are skipped, so every failure ends in the same log line and,
 * if a toaster was found, the same toast.
 */
#include "features/workspace/presentation/widgets/contenido/archivo_de_calendario.h"

#include "core/log.h"
#include "core/media/abrir_archivo.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/evento.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tolvan {

namespace {

// Takes the name without its extension, because Windows reserves these names even with one, as in
// "NUL.ics". The whole name is compared, so "con" matches and "consola" does not.
bool esDispositivoReservado(const QString& base) {
    const QString b = base.toUpper();
    static const QStringList nombres{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                     QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (nombres.contains(b)) return true;
    // COM0..COM9 and LPT0..LPT9 (also with the superscript digits Windows accepts).
    if (b.size() == 4 && (b.startsWith(QStringLiteral("COM")) || b.startsWith(QStringLiteral("LPT")))) {
        const QChar d = b.at(3);
        return (d >= QLatin1Char('0') && d <= QLatin1Char('9')) || d == QChar(0x00B9) || d == QChar(0x00B2) ||
               d == QChar(0x00B3);
    }
    return false;
}

}  // namespace

QString ArchivoDeCalendario::nombreDeArchivoIcs(const QString& titulo) {
    // Decomposed accents become one letter first, so that "e" + combining acute stays "é".
    const QString compuesto = titulo.normalized(QString::NormalizationForm_C);
    QList<char32_t> puntos;
    // A gap is only remembered here and written before the next allowed character, so runs
    // collapse and the ends stay bare: "¡Cena -- 9/5!" gives "Cena -- 9 5".
    bool espacio = false;
    for (const char32_t u : compuesto.toUcs4()) {
        const bool permitido = QChar::isLetterOrNumber(u) || u == U'-' || u == U'_';
        if (permitido) {
            if (espacio && !puntos.isEmpty()) puntos.push_back(U' ');
            espacio = false;
            puntos.push_back(u);
        } else {
            espacio = true;
        }
    }
    // Counted in code points, so the cut cannot split a surrogate pair; it can leave a space at
    // the end, which the loop below removes.
    if (puntos.size() > kLargoMaximo) puntos.resize(kLargoMaximo);
    while (!puntos.isEmpty() && puntos.back() == U' ') puntos.removeLast();
    QString base = QString::fromUcs4(puntos.constData(), puntos.size());
    if (base.isEmpty()) base = QStringLiteral("evento");
    if (esDispositivoReservado(base)) base = QStringLiteral("evento-") + base;
    return base + QStringLiteral(".ics");
}

std::optional<QString> ArchivoDeCalendario::rutaEn(const QString& carpeta, const QString& titulo) {
    // QDir takes an empty path as the current directory, so it has to be refused first.
    if (carpeta.isEmpty()) return std::nullopt;
    const QDir dir(carpeta);
    const QString canonica = dir.canonicalPath();
    if (canonica.isEmpty()) return std::nullopt;  // the folder does not exist
    const QString nombre = nombreDeArchivoIcs(titulo);
    const QString ruta = QDir(canonica).filePath(nombre);
    const QFileInfo info(ruta);
    // An existing entry of that name must be a plain file, not a link or a folder.
    if (info.exists() || info.isSymLink()) {
        // exists() follows links and is false for a dangling one, which is why isSymLink() is
        // asked separately.
        if (info.isSymLink() || !info.isFile()) return std::nullopt;
        if (QFileInfo(info.canonicalFilePath()).absolutePath() != canonica) return std::nullopt;
    }
    if (QDir::cleanPath(info.absolutePath()) != canonica || info.fileName() != nombre) return std::nullopt;
    return ruta;
}

std::optional<QString> ArchivoDeCalendario::escribir(const QString& carpeta, const QString& titulo,
                                                     const QByteArray& bytes) {
    const auto ruta = rutaEn(carpeta, titulo);
    if (!ruta) return std::nullopt;
    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves an
    // earlier calendar file intact.
    QSaveFile archivo(*ruta);
    if (!archivo.open(QIODevice::WriteOnly)) return std::nullopt;
    if (archivo.write(bytes) != bytes.size()) {
        archivo.cancelWriting();
        return std::nullopt;
    }
    if (!archivo.commit()) return std::nullopt;
    return ruta;
}

bool agregarEventoAlCalendario(QWidget* context, const Evento& evento, const QString& uid, const Clock& reloj) {
    // The toaster first: the view may be gone once the system has the file.
    auto toaster = Toaster::maybeOf(context);
    const QByteArray bytes = evento.aIcs(uid, reloj).toUtf8();
    const auto carpeta = bytes.isEmpty() ? std::nullopt : carpetaPrivadaDe(QStringLiteral("eventos"));
    const auto ruta = carpeta ? ArchivoDeCalendario::escribir(*carpeta, evento.title, bytes) : std::nullopt;
    const bool abierto = ruta && abrirRuta(*ruta) == ResultadoDeApertura::abierto;
    if (abierto) return true;
    logLine("calendario", QStringLiteral("no se pudo abrir el evento en el calendario"));
    if (toaster) {
        OpcionesDeToast o;
        o.error = true;
        o.descripcion = QStringLiteral("Probá de nuevo, o agendalo a mano.");
        toaster->mostrar(QStringLiteral("No se pudo abrir el calendario"), o);
    }
    return false;
}

}  // namespace tolvan

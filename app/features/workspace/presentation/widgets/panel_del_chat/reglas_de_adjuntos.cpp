/*
 * Holds the small rules for attached files and the drop zone: where a file goes by its name, how
 * its size and name are written, and which texts the zone shows.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/reglas_de_adjuntos.h"

#include "core/media/tipos_de_archivo.h"

#include <QFileInfo>

namespace tolvan {

RutaDeArchivo rutaDeArchivoElegido(const QString& nombre, bool tieneRuta) {
    // Video needs a path; without one, a name such as "clip.mp4" matches no picture extension and
    // goes out as a plain file.
    if (tieneRuta && esVideoPorNombre(nombre)) return RutaDeArchivo::video;
    const qsizetype punto = nombre.lastIndexOf(u'.');
    // "Foto.PNG" gives "png"; a name without a dot gives an empty extension and is a plain file.
    const QString extension = punto < 0 ? QString() : nombre.mid(punto + 1).toLower();
    static const QStringList imagenes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("webp"), QStringLiteral("gif")};
    if (imagenes.contains(extension)) return RutaDeArchivo::imagen;
    return RutaDeArchivo::archivo;
}

QString etiquetaDeTamano(int64_t bytes) {
    const double kb = static_cast<double>(bytes) / 1024.0;
    // Strictly greater: 1048576 bytes reads "1024.0 KB", 1572864 reads "1.5 MB".
    if (kb > 1024) return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(kb, 'f', 1) + QStringLiteral(" KB");
}

QString nombreDeArchivoElegido(const QString& ruta) {
    // QFileInfo splits at "/" only; a path written with "\" is cut there too.
    const QString nombre = QFileInfo(ruta).fileName();
    // With no backslash lastIndexOf() gives -1, so the cut starts at 0 and keeps the whole name.
    return nombre.mid(nombre.lastIndexOf(u'\\') + 1);
}

TextosDeLaZona textosDeLaZona(const std::optional<QString>& nombreDelChat) {
    if (!nombreDelChat)
        return {QStringLiteral("Abrí un chat para enviar archivos"),
                QStringLiteral("Elegí una conversación de la lista y volvé a arrastrarlos.")};
    return {QStringLiteral("Soltá los archivos para enviarlos a ") + *nombreDelChat,
            QStringLiteral("Antes de enviar vas a ver una vista previa.")};
}

std::optional<QString> nombreParaLaZona(bool chatAbierto, const QString& nombre) {
    if (!chatAbierto) return std::nullopt;
    // An open chat without a name still gets a value, since nullopt means no chat is open.
    return nombre.isEmpty() ? QStringLiteral("este chat") : nombre;
}

}  // namespace tolvan

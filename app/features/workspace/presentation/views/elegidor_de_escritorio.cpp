/*
 * Gets a picture or a file from the user and hands it back to the awaiting caller, with nullopt
 * for a cancelled or failed choice. A picture's bytes come from the camera callback or from the
 * open-file dialog, then ajustar() rotates, shrinks and encodes them on a worker thread. A plain
 * file is returned as path and name without being opened. No member is read after a suspension, so
 * each coroutine works on local copies from there on.
 */
#include "features/workspace/presentation/views/elegidor_de_escritorio.h"

#include "core/log.h"
#include "core/ui/dialogos/dialogo_de_archivos.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_camara.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace tolvan {

// Any failure gives nullopt: bytes that do not decode as an image, or a result that cannot be
// encoded.
std::optional<ElegidorDeImagenes::Imagen> ElegidorDeEscritorio::ajustar(const QByteArray& bytes, const QString& nombre,
                                                                        int anchoMaximo, std::optional<int> altoMaximo,
                                                                        int calidad) {
    QBuffer entrada;
    entrada.setData(bytes);
    QImageReader lector(&entrada);
    // Applies the orientation stored in the photo's metadata, so the width and height compared
    // below are those of the upright picture.
    lector.setAutoTransform(true);
    QImage imagen = lector.read();
    if (imagen.isNull()) return std::nullopt;
    // Without a height limit the picture's own height stands in, so only the width can force a
    // shrink. With anchoMaximo 1000 and no altoMaximo, 4000x3000 is fitted into 1000x3000 and
    // comes out 1000x750. An anchoMaximo of 0 or less skips the scaling, whatever altoMaximo says.
    const int alto = altoMaximo.value_or(imagen.height());
    if (anchoMaximo > 0 && (imagen.width() > anchoMaximo || imagen.height() > alto))
        imagen = imagen.scaled(QSize(anchoMaximo, alto), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG cannot store transparency, so the alpha channel picks the format. PNG gets -1, Qt's
    // default setting, because calidad is meant for JPEG.
    const bool conAlfa = imagen.hasAlphaChannel();
    QByteArray salida;
    QBuffer buffer(&salida);
    buffer.open(QIODevice::WriteOnly);
    if (!imagen.save(&buffer, conAlfa ? "PNG" : "JPEG", conAlfa ? -1 : std::clamp(calidad, 0, 100)))
        return std::nullopt;
    // The extension follows the new encoding, not the source: "playa.sur.webp" without alpha
    // becomes "playa.sur.jpg".
    const QString base = QFileInfo(nombre).completeBaseName();
    return Imagen{salida, (base.isEmpty() ? QStringLiteral("imagen") : base) +
                              (conAlfa ? QStringLiteral(".png") : QStringLiteral(".jpg"))};
}

ElegidorDeEscritorio::ElegidorDeEscritorio(QWidget* ventana, Camara camara)
    : ventana_(ventana), camara_(std::move(camara)) {}

std::shared_ptr<ElegidorDeEscritorio> ElegidorDeEscritorio::conLaCamara(QWidget* ventana) {
    // The callback holds its own QPointer, so a window destroyed before the photo is asked for
    // reaches fotoDeLaCamara() as null instead of a dangling pointer.
    return std::make_shared<ElegidorDeEscritorio>(
        ventana, [ventana = QPointer<QWidget>(ventana)] { return fotoDeLaCamara(ventana.data()); });
}

QCoro::Task<std::optional<ElegidorDeImagenes::Imagen>> ElegidorDeEscritorio::elegirImagen(Origen origen,
                                                                                          int anchoMaximo,
                                                                                          std::optional<int> altoMaximo,
                                                                                          int calidad) {
    QByteArray bytes;
    // This name serves the camera path; a chosen file replaces it with its own.
    QString nombre = QStringLiteral("foto.jpg");
    if (origen == Origen::camara) {
        if (!camara_) {
            logLine("media", "no hay cámara para tomar la foto");
            co_return std::nullopt;
        }
        auto captura = camara_();
        const std::optional<QByteArray> foto = co_await captura;
        if (!foto) co_return std::nullopt;
        bytes = *foto;
    } else {
        auto pedido = pedirArchivoParaAbrir(ventana_.data(), QStringLiteral("Elegí una imagen"),
                                            QStringLiteral("Imágenes (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
        const std::optional<QString> ruta = co_await pedido;
        if (!ruta) co_return std::nullopt;
        QFile archivo(*ruta);
        if (!archivo.open(QIODevice::ReadOnly)) co_return std::nullopt;
        bytes = archivo.readAll();
        nombre = QFileInfo(*ruta).fileName();
    }
    // Everything is captured by value and ajustar() is static, so the worker shares nothing with
    // this object.
    auto trabajo = QtConcurrent::run([bytes, nombre, anchoMaximo, altoMaximo, calidad] {
        return ajustar(bytes, nombre, anchoMaximo, altoMaximo, calidad);
    });
    co_return co_await trabajo;
}

QCoro::Task<std::optional<ElegidorDeImagenes::Archivo>> ElegidorDeEscritorio::elegirArchivo(QStringList extensiones) {
    QStringList patrones;
    // Extensions come without the dot: "pdf" and "txt" give the filter "Archivos (*.pdf *.txt)".
    // An empty list leaves the filter empty.
    for (const QString& e : extensiones) patrones.push_back(QStringLiteral("*.") + e);
    const QString filtro = patrones.isEmpty() ? QString() : QStringLiteral("Archivos (%1)").arg(patrones.join(u' '));
    auto pedido = pedirArchivoParaAbrir(ventana_.data(), QStringLiteral("Elegí un archivo"), filtro);
    const std::optional<QString> ruta = co_await pedido;
    if (!ruta) co_return std::nullopt;
    co_return Archivo{*ruta, QFileInfo(*ruta).fileName()};
}

}  // namespace tolvan

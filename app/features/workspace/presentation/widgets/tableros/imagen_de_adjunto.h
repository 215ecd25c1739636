#pragma once

// `ImagenDeAdjunto`: the image of one attachment of a task, whatever its source: its bytes
// (a photo not yet uploaded), its media address (through the photos' disk store), or a
// local file this device made; the broken-image icon when it has none or it fails to load.
// Decoded on a worker at the decode bucket of its displayed size, never at full size.

#include "features/workspace/domain/models/adjunto_de_imagen.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <optional>

class QPainter;

namespace tolvan {

// Where an attachment's picture comes from, in this order of preference.
enum class FuenteDeAdjunto { bytes, red, archivo, ninguna };

// The source the picture is taken from: bytes, else the media address, else the file.
FuenteDeAdjunto fuenteDeAdjunto(const AdjuntoDeImagen& adjunto);

// Loads the attachment's picture decoded to cover ancho × alto physical pixels (their
// decode buckets). Throws std::runtime_error when it has no source or the source fails.
QCoro::Task<QImage> cargarImagenDeAdjunto(AdjuntoDeImagen adjunto, int ancho, int alto);
// The picture when it is already decoded in memory; never waits (none for a file).
std::optional<QImage> imagenDeAdjuntoEnMemoria(const AdjuntoDeImagen& adjunto, int ancho, int alto);

class ImagenDeAdjunto : public QWidget {
    Q_OBJECT

public:
    // `tamano`: the logical size the picture fills (it chooses the decode size).
    explicit ImagenDeAdjunto(QWidget* parent = nullptr);

    // A new picture keeps the previous one on screen while it loads.
    void mostrar(const AdjuntoDeImagen& adjunto, QSizeF tamano);
    bool rota() const { return rota_; }
    const QImage& imagen() const { return imagen_; }

Q_SIGNALS:
    void cargada();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage imagen_;
    bool rota_ = false;
    uint64_t generacion_ = 0;
};

// Paints a picture covering the rectangle (cropped to fill, centred), clipped to its
// rounded corners.
void pintarCubriendo(QPainter& p, const QImage& imagen, const QRectF& caja, double radio);
// The broken-image icon (20 px, secondary text colour) centred in the box.
void pintarImagenRota(QPainter& p, const QRectF& caja, const QColor& color);

}  // namespace tolvan

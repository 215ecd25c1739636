#pragma once

// Network pictures on screen. A picture is taken from one of the disk stores
// (MediaCache), decoded on a worker thread at its decode bucket (never at full size on the
// UI thread), and kept in a memory cache of decoded pictures shared by every view.
//
// For a view of another area (an avatar), the adapter is a few lines:
//     auto* carga = new CargadorDeImagen(avatar);
//     QObject::connect(carga, &CargadorDeImagen::lista, avatar, [avatar](const QImage& foto) {
//         avatar->setFoto(foto);
//     });
//     carga->cargar(PedidoDeImagen{url, &MediaCache::iconos(), {}, anchoDeDecodificacionEn(avatar, 2 * r), ...});

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/media/almacen_de_imagenes.h"

#include <qcoro/qcorotask.h>
#endif

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <tuple>

class QVariantAnimation;

namespace tolvan {

class AlmacenDeImagenes;

#ifndef Q_MOC_RUN
// One picture to show.
struct PedidoDeImagen {
    QString url;                           // absolute address
    AlmacenDeImagenes* almacen = nullptr;  // the disk store (MediaCache::…)
    QString clave;                         // the store's key; empty: the address
    std::optional<int> ancho;              // decode width (a bucket); none: full size
    std::optional<int> alto;               // decode height (a square cell gives = ancho)
    // Encoded bytes already in memory (a photo being sent): decoded instead of asking the
    // store; `clave` then names them in the memory cache.
    std::optional<QByteArray> bytes;
};

// The memory cache's key of a decoded picture: store, key and decode size.
struct ClaveImagenATamano {
    QString fuente;  // store name + "|" + key
    std::optional<int> ancho;
    std::optional<int> alto;
    bool operator==(const ClaveImagenATamano&) const = default;
    bool operator<(const ClaveImagenATamano& otra) const {
        return std::tie(fuente, ancho, alto) < std::tie(otra.fuente, otra.ancho, otra.alto);
    }
};
ClaveImagenATamano claveDe(const PedidoDeImagen& pedido);

// Loads a picture (memory cache, else disk store or network, then a background decode);
// concurrent loads of one key share one decode. Throws std::runtime_error when it cannot
// be had or decoded.
QCoro::Task<QImage> cargarImagenDeRed(PedidoDeImagen pedido);
// The picture of the request when it is already decoded in memory (it becomes the most
// recently used); none otherwise. Never waits.
std::optional<QImage> imagenEnMemoria(const PedidoDeImagen& pedido);

// The largest picture of the store's key already decoded (or being decoded) in memory,
// with the full size of its source; buckets from 2048 down, "no height" before "square".
struct Miniatura {
    ClaveImagenATamano clave;
    QSizeF original;
    bool lista = false;  // decoded (false: still decoding)
};
std::optional<Miniatura> miniaturaEnMemoria(const AlmacenDeImagenes& almacen, const QString& clave);

// The full sizes of decoded sources, newest last, at most 512 (the oldest go).
void _recordarOriginal(const ClaveImagenATamano& clave, QSizeF original);
std::optional<QSizeF> originalDe(const ClaveImagenATamano& clave);
// What the decoded pictures in memory weigh (at most 128 MB, and at most 300 pictures).
qsizetype bytesDeImagenesEnMemoria();
// Empties the memory cache of decoded pictures and the remembered sizes (tests).
void vaciarImagenesEnMemoria();
#else
struct PedidoDeImagen;
#endif

// Loads one picture at a time for a view; a newer cargar() wins over an older one.
class CargadorDeImagen : public QObject {
    Q_OBJECT
public:
    explicit CargadorDeImagen(QObject* parent = nullptr);
    void cargar(PedidoDeImagen pedido);

Q_SIGNALS:
    void lista(const QImage& imagen);
    void fallo(const QString& error);

private:
    uint64_t generacion_ = 0;
};

// How a picture fills its box.
enum class EncuadreDeImagen { cubrir, contener, llenar };

// The view of a network picture: the placeholder while loading (by default nothing), the
// picture with its fit and fade-in once decoded, the error view when loading fails. A new
// picture keeps the previous one on screen until it is ready.
class ImagenDeRed : public QWidget {
    Q_OBJECT
public:
    explicit ImagenDeRed(QWidget* parent = nullptr);
    ~ImagenDeRed() override;

    void mostrar(PedidoDeImagen pedido);
    void setAjuste(EncuadreDeImagen ajuste);
    void setFundidoMs(int ms) { fundidoMs_ = ms; }
    // Shown while loading / after a failure; the view takes them as children.
    void setMarcador(QWidget* marcador);
    void setVistaDeError(QWidget* vista);

    const QImage& imagen() const { return imagen_; }
    bool cargando() const { return cargando_; }

Q_SIGNALS:
    void cargada();
    void fallo(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void alLlegar(const QImage& imagen);
    void alFallar(const QString& error);
    void actualizarHijos();

    CargadorDeImagen* cargador_;
    QImage imagen_;
    EncuadreDeImagen ajuste_ = EncuadreDeImagen::cubrir;
    int fundidoMs_ = 0;
    double opacidad_ = 1.0;
    bool cargando_ = false;
    bool fallida_ = false;
    QPointer<QWidget> marcador_;
    QPointer<QWidget> vistaDeError_;
    QVariantAnimation* fundido_ = nullptr;
};

}  // namespace tolvan

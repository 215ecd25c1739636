/*
 * Turns a link into a card that a message bubble can place and paint. `agregar` finds the first
 * link, `estadoDe` reads the shared store and starts a request when nothing is known, and `parte`
 * packs the size, the click zone and the paint function. Measuring and painting both rest on one
 * `Disposicion`, so what is drawn matches the height that was reserved. `AvisoDeVistasPrevias`
 * holds the requests in progress and signals their end, after which a new layout calls `estadoDe`
 * again and gets the final state.
 */
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"

#include "core/media/almacen_de_imagenes.h"
#include "core/media/tamano_de_imagen.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"
#include "features/workspace/presentation/widgets/ubicacion/acciones_de_mapas_y_enlaces.h"
#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

constexpr double kRelleno = 10;
constexpr double kIconoDeSitio = 14;

QColor conAlfa(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// Where everything of a card goes, relative to the frame's top-left corner.
struct Disposicion {
    double ancho = 0;
    double alto = 0;
    std::optional<QRectF> imagen;
    QPointF textos;  // top-left of the texts' column
    TextoDeContenido titulo;
    TextoDeContenido descripcion;
    QString dominio;  // elided to the column
    QFont fuenteDeDominio;
    double altoDeSitio = 0;
    double yDeSitio = 0;  // relative to `textos`
    bool cargando = false;
};

// Caps the card at 360 and keeps it at least 1 wide: 500 gives 360, 0 gives 1.
double anchoDelMarco(double disponible) {
    return std::max(1.0, std::min(disponible, VistaPreviaDeEnlace::kAnchoMaximo));
}

// Computes the whole geometry without painting. In any state but `cargando` it dereferences
// `vista.vista`, so callers must first rule out an empty one, as `tamano` does.
Disposicion disponer(const VistaPreviaDeEnlace::Entrada& e) {
    Disposicion d;
    d.ancho = anchoDelMarco(e.anchoDisponible);
    d.fuenteDeDominio = fuenteDe(e.base, 12);
    const QFontMetricsF fm(d.fuenteDeDominio);
    // The site row is as tall as the larger of icon and text line, so neither is cut and both can
    // be centred in it.
    d.altoDeSitio = std::max(kIconoDeSitio, std::ceil(fm.height()));
    const QString propio = VistaPreviaDeEnlace::dominioDe(e.vista.url);
    if (e.vista.estado == VistaPreviaDeEnlace::Estado::cargando) {
        d.cargando = true;
        d.textos = QPointF(kRelleno, kRelleno);
        // Room left beside the ring: a 360 card gives 360 - 20 - 14 - 8 = 318. The 8 is the gap
        // that painting adds after the ring.
        d.dominio = fm.elidedText(propio, Qt::ElideRight, d.ancho - 2 * kRelleno - kIconoDeSitio - 8);
        d.alto = 2 * kRelleno + d.altoDeSitio;
        return d;
    }
    const VistaPrevia& v = *e.vista.vista;
    const auto forma = VistaPreviaDeEnlace::formaDe(v);
    const double lado = VistaPreviaDeEnlace::kLadoDeMiniatura;
    // A thumbnail takes its side out of the column: 360 - 72 - 20 = 268, against 340 for the other
    // forms. The floor of 1 keeps the width positive in very narrow bubbles.
    const double anchoDeTextos = std::max(
        1.0, forma == VistaPreviaDeEnlace::Forma::miniatura ? d.ancho - lado - 2 * kRelleno : d.ancho - 2 * kRelleno);
    double y = 0;
    if (v.titulo) {
        d.titulo = TextoDeContenido::de(*v.titulo, fuenteDe(e.base, 13.5, 600), anchoDeTextos, 2);
        y += d.titulo.tamano.height();
    }
    if (v.descripcion) {
        // Painting puts the description at the title's height plus this same 2; change both
        // together or the texts drift from the measured height.
        y += 2;
        d.descripcion = TextoDeContenido::de(*v.descripcion, fuenteDe(e.base, 12.5), anchoDeTextos, 2);
        y += d.descripcion.tamano.height();
    }
    y += 6;
    d.yDeSitio = y;
    const double altoDeTextos = y + d.altoDeSitio;
    d.dominio =
        fm.elidedText(v.dominio.isEmpty() ? propio : v.dominio, Qt::ElideRight, anchoDeTextos - kIconoDeSitio - 4);
    switch (forma) {
        case VistaPreviaDeEnlace::Forma::sinImagen:
            d.textos = QPointF(kRelleno, kRelleno);
            d.alto = altoDeTextos + 2 * kRelleno;
            break;
        case VistaPreviaDeEnlace::Forma::miniatura:
            // The picture touches the frame's edges without padding; the rounded clip set while
            // painting shapes its corners.
            d.imagen = QRectF(0, 0, lado, lado);
            d.textos = QPointF(lado + kRelleno, 8);
            // The square sets the minimum height: texts of 40 give max(72, 56) = 72, texts of 70
            // give 86.
            d.alto = std::max(lado, altoDeTextos + 16);
            break;
        case VistaPreviaDeEnlace::Forma::portada: {
            // A 360 wide card gets a cover of 360 / 2.2 = 163.6, rounded to 164; the texts then
            // start at 172.
            const double alto = std::round(d.ancho / VistaPreviaDeEnlace::kProporcionDePortada);
            d.imagen = QRectF(0, 0, d.ancho, alto);
            d.textos = QPointF(kRelleno, alto + 8);
            d.alto = alto + 8 + altoDeTextos + kRelleno;
            break;
        }
    }
    d.alto = std::ceil(d.alto);
    return d;
}

// A link: two rounded links of a chain, crossed at 45 degrees, in a 14 px box.
void pintarIconoDeEnlace(QPainter& p, const QRectF& cuadro, const QColor& color) {
    // Drawn in units of a 14 px box around its centre. The links span -7.5 to 1 and -1 to 7.5, so
    // they overlap by 2 units in the middle.
    p.save();
    p.translate(cuadro.center());
    p.rotate(-45);
    const double s = cuadro.width() / 14;
    p.setPen(QPen(color, 1.5 * s));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(-7.5 * s, -2.5 * s, 8.5 * s, 5 * s), 2.5 * s, 2.5 * s);
    p.drawRoundedRect(QRectF(-1 * s, -2.5 * s, 8.5 * s, 5 * s), 2.5 * s, 2.5 * s);
    p.restore();
}

// Draws nothing while there is no address or no decoded picture yet, which leaves the card's
// background showing in the space already reserved.
void pintarImagen(QPainter& p, const QRectF& caja, const VistaPrevia& v, double proporcionDePixeles) {
    const std::optional<QString> url = v.urlDeImagen();
    if (!url) return;
    PedidoDeImagen pedido;
    pedido.url = *url;
    pedido.almacen = &MediaCache::imagenes();
    // The key comes from the page's address, not from the picture's.
    pedido.clave = QStringLiteral("vista_previa_") + v.url;
    pedido.ancho = anchoDeDecodificacion(caja.width(), proporcionDePixeles);
    const ImagenesPintadas::Vista imagen = ImagenesPintadas::instancia().imagen(pedido);
    if (imagen.imagen.isNull()) return;
    // Covering the box, centred and cut to it.
    QSizeF dibujo = imagen.imagen.size();
    // Scales by the larger factor, so the box has no bare strips: a 200x100 picture in a 72x72 box
    // becomes 144x72 and loses 36 on each side to the clip.
    dibujo.scale(caja.size(), Qt::KeepAspectRatioByExpanding);
    p.save();
    p.setClipRect(caja, Qt::IntersectClip);
    p.setOpacity(imagen.opacidad);
    p.drawImage(QRectF(caja.center() - QPointF(dibujo.width() / 2, dibujo.height() / 2), dibujo), imagen.imagen);
    p.restore();
}

}  // namespace

// Created on first use and never deleted, so it has no destruction order to respect at exit.
AvisoDeVistasPrevias& AvisoDeVistasPrevias::instancia() {
    static AvisoDeVistasPrevias* unico = new AvisoDeVistasPrevias;
    return *unico;
}

// `enCurso_` makes repeated calls for an address harmless until its answer has been handled, which
// matters because `estadoDe` calls this on each layout of a loading card.
void AvisoDeVistasPrevias::pedir(const QString& url) {
    if (enCurso_.contains(url)) return;
    enCurso_.insert(url);
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine's frame, while captures would die with the closure when `pedir` returns.
    auto tarea = [](AvisoDeVistasPrevias* yo, QString url) -> QCoro::Task<void> {
        auto pedido = VistasPrevias::de(url);
        co_await pedido;
        // Told on a later turn: the answer may come while a row is being laid out.
        QTimer::singleShot(0, yo, [yo, url] {
            // Removed before the signal, so `pidiendo` is already false for the slots and a new
            // request is possible from then on.
            yo->enCurso_.remove(url);
            const bool fallo = !VistasPrevias::yaSabe(url);
            // The mark lives just for the duration of the emit. Slots must therefore be connected
            // directly: a queued one would run after the removal, and its layout would ask again.
            if (fallo) yo->recienFallidas_.insert(url);
            Q_EMIT yo->respondida(url);
            yo->recienFallidas_.remove(url);
        });
    };
    tarea(this, url);
}

// An address without a scheme parses as a path, so it yields an empty host.
QString VistaPreviaDeEnlace::dominioDe(const QString& url) {
    const QUrl u(url.trimmed());
    QString host = u.isValid() ? u.host() : QString();
    if (host.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) host = host.mid(4);
    return host;
}

// An unknown proportion counts as wide: 1.29 gives the thumbnail, while 1.3 or no value gives the
// cover.
VistaPreviaDeEnlace::Forma VistaPreviaDeEnlace::formaDe(const VistaPrevia& vista) {
    if (!vista.urlDeImagen()) return Forma::sinImagen;
    if (vista.proporcion && *vista.proporcion < 1.3) return Forma::miniatura;
    return Forma::portada;
}

// Not a plain query: it can start a request. An address the store knows to have no preview gives
// `nada` and is not asked for again here.
VistaPreviaDeEnlace::Vista VistaPreviaDeEnlace::estadoDe(const QString& url) {
    Vista v;
    v.url = url;
    if (VistasPrevias::yaSabe(url)) {
        v.vista = VistasPrevias::lista(url);
        v.estado = v.vista ? Estado::tarjeta : Estado::nada;
        return v;
    }
    AvisoDeVistasPrevias& aviso = AvisoDeVistasPrevias::instancia();
    // Without the `recienFallida` test, the layout triggered by a failure would ask at once, fail
    // again and loop.
    if (!VistasPrevias::hayPedido() || aviso.recienFallida(url)) return v;
    aviso.pedir(url);
    v.estado = Estado::cargando;
    return v;
}

// Rejects a `tarjeta` state without data before `disponer` dereferences it; an empty size is how
// `parte` and `agregar` learn that there is no card.
QSizeF VistaPreviaDeEnlace::tamano(const Entrada& e) {
    if (e.vista.estado == Estado::nada || (e.vista.estado == Estado::tarjeta && !e.vista.vista)) return {};
    const Disposicion d = disponer(e);
    return {d.ancho, d.alto};
}

Parte VistaPreviaDeEnlace::parte(const Entrada& e) {
    const QSizeF tam = tamano(e);
    if (tam.isEmpty()) return Parte{QSizeF(0, 0), false, [](QPainter&, const QRectF&) {}};
    const Disposicion d = disponer(e);
    Parte parte{tam, false, {}};
    // The whole card opens the link, also while it is still loading.
    parte.zonas.push_back({QRectF(QPointF(0, 0), tam), QString::fromLatin1(kAccionAbrirEnlace), e.vista.url});
    // Captures copies of the input and the layout, because painting happens after `parte` has
    // returned. Of `r` just the corner counts; the size is the one computed here.
    parte.pintar = [e, d](QPainter& p, const QRectF& r) {
        const TolvanColors& c = e.colores;
        const QRectF marco(r.topLeft(), QSizeF(d.ancho, d.alto));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath recorte;
        recorte.addRoundedRect(marco, 10, 10);
        // Intersecting keeps whatever clip the caller had set, so the card cannot paint outside
        // it.
        p.setClipPath(recorte, Qt::IntersectClip);
        p.fillRect(marco, conAlfa(c.fondo, 0.35));
        if (d.imagen && e.vista.vista)
            pintarImagen(p, d.imagen->translated(marco.topLeft()), *e.vista.vista, e.proporcionDePixeles);
        const QPointF textos = marco.topLeft() + d.textos;
        double x = textos.x();
        if (d.cargando) {
            // The ring of the loading card.
            p.setPen(QPen(c.textoSecundario, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Inset by 0.8, half the pen's width, so the stroke stays within the icon's 14 px.
            const QRectF anillo(x + 0.8, textos.y() + (d.altoDeSitio - kIconoDeSitio) / 2 + 0.8, kIconoDeSitio - 1.6,
                                kIconoDeSitio - 1.6);
            // Qt counts sixteenths of a degree: from 12 o'clock, 270 degrees clockwise.
            p.drawArc(anillo, 90 * 16, -270 * 16);
            x += kIconoDeSitio + 8;
        } else {
            d.titulo.pintar(p, textos, c.texto);
            if (d.descripcion.layout)
                d.descripcion.pintar(p, textos + QPointF(0, d.titulo.tamano.height() + 2), c.textoSecundario);
            pintarIconoDeEnlace(
                p,
                QRectF(x, textos.y() + d.yDeSitio + (d.altoDeSitio - kIconoDeSitio) / 2, kIconoDeSitio, kIconoDeSitio),
                c.textoSecundario);
            x += kIconoDeSitio + 4;
        }
        p.setFont(d.fuenteDeDominio);
        p.setPen(c.textoSecundario);
        // While loading, `yDeSitio` is still 0, so the same call puts the domain on the card's
        // single row, next to the ring.
        p.drawText(QRectF(x, textos.y() + d.yDeSitio, marco.right() - x, d.altoDeSitio),
                   Qt::AlignLeft | Qt::AlignVCenter, d.dominio);
        p.restore();
    };
    return parte;
}

void VistaPreviaDeEnlace::agregar(const QString& texto, double anchoDisponible, const TolvanColors& colores,
                                  const QFont& base, double proporcionDePixeles, std::vector<Parte>& partes) {
    const std::optional<QString> url = FormatoDeMensaje::_firstUrl(texto);
    if (!url) return;
    const Entrada entrada{estadoDe(*url), anchoDisponible, colores, base, proporcionDePixeles};
    const Parte tarjeta = parte(entrada);
    if (tarjeta.tamano.isEmpty()) return;
    // The spacers are added after the emptiness check, so a message without a card gains no extra
    // height.
    partes.push_back({QSizeF(0, 2), false, [](QPainter&, const QRectF&) {}});
    partes.push_back(tarjeta);
    partes.push_back({QSizeF(0, 6), false, [](QPainter&, const QRectF&) {}});
}

}  // namespace tolvan

/*
 * Turns a file's name, detail and address into a measured card with tap zones and a painting
 * function. The data goes one way: `vista` decides the texts and which buttons exist, `parte`
 * measures them, has `NombreDeArchivo` fit the name, and derives zones and painting from the same
 * numbers. The painting function keeps copies of all it needs from the input, so it can run after
 * `parte` has returned. Only the download and opening states are not fixed in advance: they are
 * looked up by address at each paint.
 */
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"

#include "core/media/abrir_archivo.h"
#include "core/media/guardar_medio.h"
#include "core/media/icono_de_descarga.h"
#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvan {

// ---- File name ----

QString NombreDeArchivo::extension(const QString& nombre) {
    const qsizetype punto = nombre.lastIndexOf(u'.');
    // A leading dot marks a hidden file rather than an extension, so ".gitignore" gives nothing,
    // as does "notas." with its dot at the end. With several dots only the last part counts:
    // "copia.tar.gz" gives ".gz".
    if (punto <= 0 || punto == nombre.size() - 1) return {};
    const QString parte = nombre.mid(punto);
    // The size includes the dot, so at most six characters may follow it: ".jpeg" passes, while
    // ".torrent" has 8 and is treated as part of the base name.
    if (parte.size() >= 8 || parte.contains(u' ')) return {};
    return parte;
}

// Both counts may be out of range: negatives count as 0 and a tail longer than the base is cut to
// it. For "informe_final_2024.pdf" with `inicio` 4 and `cola` 5, the base has 18 characters, `c`
// is 13, and the result is "info…_2024.pdf".
QString NombreDeArchivo::recortar(const QString& nombre, int inicio, int cola) {
    const QString ext = extension(nombre);
    const QString base = nombre.left(nombre.size() - ext.size());
    const int largo = static_cast<int>(base.size());
    const int c = largo - std::min(std::max(cola, 0), largo);
    // `c` is where the kept tail begins. A start that reaches it leaves no gap to replace, so the
    // whole name is returned instead of one with a needless "…".
    if (inicio >= c) return nombre;
    return base.left(std::max(inicio, 0)) + QStringLiteral("…") + base.right(largo - c) + ext;
}

QString NombreDeArchivo::ajustar(const QString& nombre, const std::function<double(const QString&)>& medir,
                                 double ancho) {
    // An infinite or NaN width sets no usable limit, so the name stays whole and `medir` is never
    // called.
    if (!std::isfinite(ancho)) return nombre;
    const auto cabe = [&](const QString& t) { return medir(t) <= ancho; };
    if (cabe(nombre)) return nombre;
    // This counts the extension too, so the search may try starts past the base name. That does no
    // harm: `recortar` then returns the full name, already known not to fit, and the search moves
    // down.
    const int largo = static_cast<int>(nombre.size());
    // The largest start kept with that tail that still fits (0 when none does).
    const auto mayorInicio = [&](int cola) {
        int bajo = 0;
        int alto = largo;
        while (bajo < alto) {
            // Rounding up is what makes the loop end: with `bajo` 3 and `alto` 4 the middle is 4,
            // so either bound moves. Rounding down would give 3 and could repeat forever.
            const int medio = (bajo + alto + 1) / 2;
            if (cabe(recortar(nombre, medio, cola)))
                bajo = medio;
            else
                alto = medio - 1;
        }
        return bajo;
    };
    // A long tail is preferred, but only while at least four starting characters fit beside it. A
    // six-letter base such as "abcdef" can reach that only with `cola` 1, as "abcd…f", since
    // longer tails leave too few letters for the start.
    for (int cola = 5; cola >= 1; --cola) {
        const int inicio = mayorInicio(cola);
        if (inicio > 3) return recortar(nombre, inicio, cola);
    }
    // The last resort drops the tail and takes whatever start fits. It may be 0, leaving "…" and
    // the extension, and that text is not checked, so the result can still be wider than `ancho`.
    return recortar(nombre, mayorInicio(0), 0);
}

// `escala` multiplies each measured width, so `ancho` must be given in scaled units.
QString NombreDeArchivo::ajustar(const QString& nombre, const QFont& fuente, double escala, double ancho) {
    const QFontMetricsF fm(fuente);
    return ajustar(
        nombre, [&fm, escala](const QString& t) { return fm.horizontalAdvance(t) * escala; }, ancho);
}

// ---- The card ----

TarjetaDeDocumento::Apertura TarjetaDeDocumento::comoAbrir(const QString& nombre) {
    // This test must stay first: a name that it accepts never reaches a viewer or the system
    // application, whatever the later tests would say.
    if (esEjecutableOGuion(nombre)) return Apertura::soloDescarga;
    if (esPdf(nombre)) return Apertura::visorPdf;
    if (esFotoVisible(nombre)) return Apertura::visorDeImagen;
    return Apertura::appDelSistema;
}

TarjetaDeDocumento::Vista TarjetaDeDocumento::vista(const QString& nombre, const std::optional<QString>& detalle,
                                                    const std::optional<QString>& url, bool conControl,
                                                    bool conDescarga) {
    Vista v;
    v.nombre = nombre.isEmpty() ? QStringLiteral("Archivo adjunto") : nombre;
    // The detail and the kind come from the name as received, not from the substitute text that
    // stands in for an empty one.
    v.detalle = detalleDeArchivo(nombre, detalle.value_or(QString()));
    v.clase = claseDeArchivo(nombre);
    // A send control turns off tapping and both buttons, even when an address is present. For a
    // script with an address, no control and `conDescarga` false, `usable` and the final
    // `conDescarga` are true and `conAbrirEnOtraApp` is false.
    v.usable = url && !url->isEmpty() && !conControl;
    v.soloDescarga = esEjecutableOGuion(nombre);
    v.conAbrirEnOtraApp = v.usable && !v.soloDescarga;
    // A program or script is offered for download even when the caller gave no button.
    v.conDescarga = !conControl && (conDescarga || (v.usable && v.soloDescarga));
    switch (comoAbrir(nombre)) {
        case Apertura::visorPdf:
        case Apertura::visorDeImagen:
            v.etiquetaAccesible = QStringLiteral("Ver ") + v.nombre;
            break;
        case Apertura::appDelSistema:
            v.etiquetaAccesible = QStringLiteral("Abrir ") + v.nombre;
            break;
        case Apertura::soloDescarga:
            v.etiquetaAccesible = QStringLiteral("Descargar ") + v.nombre;
            break;
    }
    return v;
}

QColor TarjetaDeDocumento::colorDeClase(ClaseDeArchivo clase, const TolvanColors& c) {
    // The colour starts invalid and the switch has no default, so a new kind needs its own case
    // here or `legible` receives an invalid colour.
    QColor color;
    switch (clase) {
        case ClaseDeArchivo::pdf:
            color = c.rojo;
            break;
        case ClaseDeArchivo::imagen:
        case ClaseDeArchivo::video:
        case ClaseDeArchivo::audio:
            color = c.magenta;
            break;
        case ClaseDeArchivo::documento:
            color = c.azul;
            break;
        case ClaseDeArchivo::hoja:
            color = c.verde;
            break;
        case ClaseDeArchivo::presentacion:
            color = c.naranja;
            break;
        case ClaseDeArchivo::comprimido:
            color = c.amarillo;
            break;
        case ClaseDeArchivo::texto:
        case ClaseDeArchivo::codigo:
            color = c.textoSecundario;
            break;
        case ClaseDeArchivo::otro:
            color = c.acento;
            break;
    }
    return c.legible(color);
}

namespace {

// The kind's icon, as the design names it.
NombreDeIcono iconoDeClase(ClaseDeArchivo clase) {
    switch (clase) {
        case ClaseDeArchivo::pdf:
            return "picture_as_pdf";
        case ClaseDeArchivo::imagen:
            return "image";
        case ClaseDeArchivo::video:
            return "movie";
        case ClaseDeArchivo::audio:
            return "audio_file";
        case ClaseDeArchivo::documento:
            return "description";
        case ClaseDeArchivo::hoja:
            return "table_chart";
        case ClaseDeArchivo::presentacion:
            return "slideshow";
        case ClaseDeArchivo::texto:
            return "article";
        case ClaseDeArchivo::comprimido:
            return "folder_zip";
        case ClaseDeArchivo::codigo:
            return "code";
        case ClaseDeArchivo::otro:
            // Leaves the switch for the generic icon below, which also serves any value without a
            // case.
            break;
    }
    return "insert_drive_file";
}

}  // namespace

// Longer than most: the card's layout, its tap zones and its painting share one set of
// measures, kept together so that a zone never drifts from what is drawn under it.
Parte TarjetaDeDocumento::parte(const Entrada& e) {
    // The painting function captures this copy, so it never touches the reference held by
    // `Entrada`. The palette is therefore fixed for the part's life, and a theme change needs a
    // new part.
    const TolvanColors c = e.colores;
    const Vista v = vista(e.nombre, e.detalle, e.url, e.control.has_value(), e.conDescarga);
    const QFont fuenteNombre = fuenteDe(e.base, 13, 700);
    const QFont fuenteDetalle = fuenteDe(e.base, 11);
    const QFontMetricsF fmNombre(fuenteNombre);
    const QFontMetricsF fmDetalle(fuenteDetalle);
    // The end of the row: the send control alone, or the open and download buttons.
    double fin = 0;
    if (e.control)
        fin = 44;
    else
        fin = (v.conAbrirEnOtraApp ? kLadoDeBoton : 0) + (v.conDescarga ? kLadoDeBoton : 0);
    // What is left for text after padding, icon, gap and row end. With the default 280 and both
    // buttons it is 280 - 16 - 40 - 10 - 72 = 142; with one button it is 178, which the next step
    // caps at 150.
    const double disponible = std::max(0.0, e.anchoMaximo - 2 * kRelleno - kLadoDeIcono - 10 - fin);
    // The column is as wide as the wider of name and detail, within both limits. The extra 1 is
    // slack that lets the widest line fit without being shortened.
    const double anchoTexto = std::min({kAnchoDeNombre, disponible,
                                        std::max(fmNombre.horizontalAdvance(v.nombre),
                                                 v.detalle.isEmpty() ? 0.0 : fmDetalle.horizontalAdvance(v.detalle)) +
                                            1});
    const QString nombreVisto = NombreDeArchivo::ajustar(v.nombre, fuenteNombre, 1, anchoTexto);
    const double altoTexto = fmNombre.height() + (v.detalle.isEmpty() ? 0 : 2 + fmDetalle.height());
    // The tallest item sets the row and the others are centred in it. Buttons of 36 never exceed
    // the icon's 40, but a control's 44 does.
    const double altoFila = std::max({kLadoDeIcono, altoTexto, fin > 0 ? (e.control ? 44.0 : kLadoDeBoton) : 0.0});
    double ancho = 2 * kRelleno + kLadoDeIcono + 10 + anchoTexto + fin;
    double alto = 2 * kRelleno + altoFila;
    const double yReproductor = kRelleno + altoFila + 4;
    if (e.reproductor) {
        ancho = std::max(ancho, e.reproductor->tamano.width() + 2 * kRelleno);
        alto += 4 + e.reproductor->tamano.height();
    }
    // The limit wins over the content but never goes below 56, the padding plus the icon, so the
    // icon's square stays inside the card even when `anchoMaximo` is tiny.
    ancho = std::min(ancho, std::max(e.anchoMaximo, 2 * kRelleno + kLadoDeIcono));
    Parte parte{QSizeF(ancho, alto), false, {}};
    // Later zones lie on top: the card, then its buttons, then the player.
    if (v.usable) parte.zonas.push_back({QRectF(0, 0, ancho, alto), accionTocar(), {}});
    // The row's end follows the text, not the card's right edge, so the buttons stay beside the
    // name when a player widens the card. With a text width of 142, opening spans 200 to 236 and
    // download 236 to 272, leaving the 8 of padding up to 280.
    const double xFin = kRelleno + kLadoDeIcono + 10 + anchoTexto;
    const QRectF rectAbrir(xFin, kRelleno + (altoFila - kLadoDeBoton) / 2, kLadoDeBoton, kLadoDeBoton);
    // Without the open button, download moves into its place instead of leaving a hole.
    const QRectF rectDescarga = rectAbrir.translated(v.conAbrirEnOtraApp ? kLadoDeBoton : 0, 0);
    if (v.conAbrirEnOtraApp) parte.zonas.push_back({rectAbrir, accionAbrirEnOtraApp(), {}});
    if (v.conDescarga) parte.zonas.push_back({rectDescarga, accionDescargar(), {}});
    if (e.reproductor)
        for (ZonaDeToque z : e.reproductor->zonas) {
            // `z` is a copy, so the player's own zones stay in its coordinates. The shift must
            // equal the offset at which the player is painted below, or taps would miss its
            // controls.
            z.rect.translate(kRelleno, yReproductor);
            parte.zonas.push_back(z);
        }
    const auto control = e.control;
    const auto reproductor = e.reproductor;
    const std::optional<QString> url = e.url;
    parte.pintar = [=](QPainter& p, const QRectF& r) {
        p.save();
        // From here on everything is drawn in the card's own coordinates, the same ones the zones
        // use. Only the position of `r` matters; its size is ignored.
        p.translate(r.topLeft());
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = c.texto;
        fondo.setAlphaF(0.06f);
        p.setPen(QPen(c.divisor, 0.8));
        p.setBrush(fondo);
        // The inset of 0.4 is half the pen's width, which keeps the whole border inside the card.
        p.drawRoundedRect(QRectF(0.4, 0.4, ancho - 0.8, alto - 0.8), 14, 14);
        // The kind's icon.
        const QColor tinta = colorDeClase(v.clase, c);
        QColor caja = tinta;
        caja.setAlphaF(0.12f);
        const QRectF icono(kRelleno, kRelleno + (altoFila - kLadoDeIcono) / 2, kLadoDeIcono, kLadoDeIcono);
        p.setPen(Qt::NoPen);
        p.setBrush(caja);
        p.drawRoundedRect(icono, 8, 8);
        pintarIcono(p, iconoDeClase(v.clase), QRectF(icono.center() - QPointF(12, 12), QSizeF(24, 24)), tinta);
        // The name and the detail.
        const double x = icono.right() + 10;
        double y = kRelleno + (altoFila - altoTexto) / 2;
        p.setFont(fuenteNombre);
        p.setPen(c.texto);
        // The text is elided once more because the fitted name can still be too wide on a very
        // narrow card; in that case its end is cut too.
        p.drawText(QRectF(x, y, anchoTexto, fmNombre.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(fuenteNombre).elidedText(nombreVisto, Qt::ElideRight, anchoTexto));
        if (!v.detalle.isEmpty()) {
            y += fmNombre.height() + 2;
            p.setFont(fuenteDetalle);
            p.setPen(c.textoSecundario);
            p.drawText(QRectF(x, y, anchoTexto, fmDetalle.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       fmDetalle.elidedText(v.detalle, Qt::ElideRight, anchoTexto));
        }
        // The row's end.
        if (control) {
            const QRectF lugar(xFin, kRelleno + (altoFila - 44) / 2, 44, 44);
            control->pintar(p,
                            QRectF(lugar.center() - QPointF(control->tamano.width() / 2, control->tamano.height() / 2),
                                   control->tamano));
        } else {
            if (v.conAbrirEnOtraApp)
                pintarIcono(p, "open_in_new", QRectF(rectAbrir.center() - QPointF(10, 10), QSizeF(20, 20)),
                            c.textoSecundario);
            if (v.conDescarga) {
                // Looked up at paint time, so a repaint is enough to show progress and the part
                // need not be rebuilt. Without an address the default state is drawn.
                const EstadoDeDescarga estado = url ? Descargas::de(*url).valor() : EstadoDeDescarga{};
                IconoDeDescarga::pintar(p, QRectF(rectDescarga.center() - QPointF(9, 9), QSizeF(18, 18)), estado,
                                        c.acento, c.textoSecundario, 0);
            }
        }
        if (reproductor) reproductor->pintar(p, QRectF(QPointF(kRelleno, yReproductor), reproductor->tamano));
        // The opening progress, along the card's lower edge.
        if (url) {
            if (const std::optional<double> abriendo = Aperturas::de(*url).valor()) {
                // The bar lies within the bottom padding, from 5 to 3 above the edge, so it covers
                // neither the row nor the player. It is at most 200 wide; a card of 180 gets 164.
                const QRectF barra(kRelleno, alto - 5, std::min(200.0, ancho - 2 * kRelleno), 2);
                // A negative progress has no fraction to show, so it is drawn as a fixed 35 %
                // fill.
                pintarBarra(p, barra, *abriendo < 0 ? 0.35 : *abriendo, c.divisor, c.acento);
            }
        }
        p.restore();
    };
    return parte;
}

}  // namespace tolvan

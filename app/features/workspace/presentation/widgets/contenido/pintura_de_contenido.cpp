/*
 * Paints text, faces and bars for content that is drawn directly rather than made of widgets.
 * `pintarCara` never waits for a picture: it draws what is in memory, or else an initial on a
 * gradient while `PedidosDeCaras` fetches the image and emits `llegada` when the attempt ends. The
 * pending and failed addresses are shared by all callers and stop each paint from starting another
 * request. They have no lock, so these calls belong on one thread.
 */
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include "core/net/api_config.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/controles/user_avatar.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// Addresses whose picture could not be had in this run.
QSet<QString>& fallidas() {
    // Nothing is ever taken out, so a failed address stays failed until the program ends.
    static QSet<QString> conjunto;
    return conjunto;
}

}  // namespace

QFont fuenteDe(QFont base, double px, int peso) {
    // Rounds to whole pixels, halves upwards, so 12.5 becomes 13. The minimum of 1 is there
    // because Qt rejects a pixel size of zero or less.
    base.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    base.setWeight(static_cast<QFont::Weight>(peso));
    return base;
}

// Lays the text out once and, if it doesn't fit in `maxLineas`, a second time with the shortened
// text. A limit of 0 or less means no limit.
TextoDeContenido TextoDeContenido::de(const QString& texto, const QFont& fuente, double ancho, int maxLineas) {
    TextoDeContenido r;
    QString conSaltos = texto;
    // `QTextLayout` does not break lines at '\n', but does at the line separator. The swap is one
    // character for one, so positions in the text stay valid.
    conSaltos.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto hacer = [&](const QString& t, int lineasMax, bool* cortado) {
        auto layout = std::make_shared<QTextLayout>(t, fuente);
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(opcion);
        layout->setFormats(formatosDeEmojis(t));
        layout->setCacheEnabled(true);
        layout->beginLayout();
        double y = 0;
        double w = 0;
        int n = 0;
        for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
            l.setLineWidth(std::max(1.0, ancho));
            l.setPosition(QPointF(0, y));
            y += l.height();
            w = std::max(w, l.naturalTextWidth());
            // Text that ends exactly on the last allowed line is not cut. With a limit of 3, a
            // third line ending at character 90 of 120 sets the flag; one ending at 120 does not.
            if (lineasMax > 0 && ++n >= lineasMax && l.textStart() + l.textLength() < t.size()) {
                if (cortado) *cortado = true;
                break;
            }
        }
        layout->endLayout();
        return std::make_pair(layout, QSizeF(std::ceil(w), std::ceil(y)));
    };
    bool cortado = false;
    auto [layout, tamano] = hacer(conSaltos, maxLineas, &cortado);
    if (cortado) {
        // The last line shown ends in an ellipsis: lay the text out again cut there.
        const QTextLine ultima = layout->lineAt(layout->lineCount() - 1);
        // Takes everything from the start of the last line, not just what that line showed, so the
        // shortening sees that there is too much text and adds the ellipsis.
        const QString resto = conSaltos.mid(ultima.textStart());
        // One pixel less than the width leaves room for rounding, so the shortened line does not
        // wrap again.
        const QString corto = recortarConEmojis(resto, fuente, std::max(1.0, ancho - 1));
        const QString todo = conSaltos.left(ultima.textStart()) + corto;
        std::tie(layout, tamano) = hacer(todo, maxLineas, nullptr);
    }
    r.layout = layout;
    r.tamano = tamano;
    return r;
}

void TextoDeContenido::pintar(QPainter& p, const QPointF& en, const QColor& color) const {
    if (!layout) return;
    p.setPen(color);
    layout->draw(&p, en);
}

PedidosDeCaras& PedidosDeCaras::instancia() {
    static PedidosDeCaras pedidos;
    return pedidos;
}

void PedidosDeCaras::pedir(const QString& url, int lado) {
    if (!FuenteDeImagenes::global() || pendientes_.contains(url)) return;
    // Marked before the fetch starts: `traer` runs at once and may finish without suspending, and
    // its removal would then come before the insertion and leave the address pending for good. The
    // mark is by address alone, so a request for another size is dropped meanwhile.
    pendientes_.insert(url);
    // Dropping the task does not cancel it; a QCoro coroutine carries on without its handle.
    auto tarea = traer(url, lado);
    Q_UNUSED(tarea);
}

// The address is taken by value because the coroutine still uses it after the wait, when the
// caller's string may be gone.
QCoro::Task<void> PedidosDeCaras::traer(QString url, int lado) {
    FuenteDeImagenes* fuente = FuenteDeImagenes::global();
    QImage imagen;
    if (fuente) {
        auto espera = fuente->imagen(url, lado);
        imagen = co_await espera;
    }
    // Both sets are brought up to date before the signal, so a repaint it causes finds the address
    // either free to ask for or marked as failed.
    pendientes_.remove(url);
    // A picture that could not be had is not asked for again on every paint of this run.
    if (imagen.isNull()) fallidas().insert(url);
    Q_EMIT llegada(url);
}

void pintarCara(QPainter& p, const QPointF& en, double lado, const QString& nombre,
                const std::optional<QString>& avatarUrl, const QColor& colorDeAnillo, double anillo,
                const QFont& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF fuera(en, QSizeF(lado, lado));
    p.setPen(Qt::NoPen);
    p.setBrush(colorDeAnillo);
    p.drawEllipse(fuera);
    const QRectF disco = fuera.adjusted(anillo, anillo, -anillo, -anillo);
    const auto url = avatarUrl && !avatarUrl->isEmpty() ? ApiConfig::mediaUrl(avatarUrl) : std::nullopt;
    if (url && FuenteDeImagenes::global()) {
        // Asks for the size in device pixels: a face of 24 with a ring of 2 has a disc of 20,
        // which needs 40 pixels at a ratio of 2.
        const int pixeles =
            static_cast<int>(std::ceil(disco.width() * std::max<qreal>(1, p.device()->devicePixelRatioF())));
        const QImage foto = FuenteDeImagenes::global()->enMemoria(*url, pixeles);
        if (!foto.isNull()) {
            QPainterPath circulo;
            circulo.addEllipse(disco);
            // Intersecting keeps a clip the caller has already set.
            p.setClipPath(circulo, Qt::IntersectClip);
            p.drawImage(disco, foto);
            p.restore();
            return;
        }
        // Painting goes on below with the initial, so the face is never blank while the picture is
        // on its way.
        if (!fallidas().contains(*url)) PedidosDeCaras::instancia().pedir(*url, pixeles);
    }
    DatosDeAvatar datos;
    datos.inicial = UserAvatar::inicialDe(nombre);
    const auto colores = UserAvatar::coloresDeRespaldo(datos, colorDeAnillo);
    QLinearGradient gradiente(disco.topLeft(), disco.bottomRight());
    gradiente.setColorAt(0, colores.primero);
    gradiente.setColorAt(1, colores.segundo);
    p.setBrush(gradiente);
    p.drawEllipse(disco);
    p.setFont(fuenteDe(base, 0.43 * disco.width(), 700));
    p.setPen(colores.tinta);
    p.drawText(disco, Qt::AlignCenter, *datos.inicial);
    p.restore();
}

void pintarBarra(QPainter& p, const QRectF& r, double fraccion, const QColor& pista, const QColor& relleno) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radio = r.height() / 2;
    p.setBrush(pista);
    p.drawRoundedRect(r, radio, radio);
    const double f = std::clamp(fraccion, 0.0, 1.0);
    if (f > 0) {
        // The fill is never narrower than the bar is high, or its rounded ends would collapse: on
        // a bar of 200 × 6, a fraction of 0.01 gives 6 px instead of 2, and 0.5 gives 100. At zero
        // nothing is filled.
        p.setBrush(relleno);
        p.drawRoundedRect(QRectF(r.topLeft(), QSizeF(std::max(r.height(), r.width() * f), r.height())), radio, radio);
    }
    p.restore();
}

}  // namespace tolvan

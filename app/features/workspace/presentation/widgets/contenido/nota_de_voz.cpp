#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"

#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include "core/ui/animaciones.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tolvan {

namespace {

constexpr double kAltoDeEtiqueta = 16;

QColor mezclar(const QColor& a, const QColor& b, double t) {
    const auto m = [t](double x, double y) { return x + (y - x) * t; };
    QColor r;
    r.setRgbF(static_cast<float>(m(a.redF(), b.redF())), static_cast<float>(m(a.greenF(), b.greenF())),
              static_cast<float>(m(a.blueF(), b.blueF())), static_cast<float>(m(a.alphaF(), b.alphaF())));
    return r;
}

// A music note in a 24 × 24 design box scaled to `caja`.
void pintarNotaMusical(QPainter& p, const QRectF& caja, const QColor& color) {
    const double s = caja.width() / 24;
    p.save();
    p.translate(caja.topLeft());
    p.scale(s, s);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 4), QPointF(14, 16));
    p.drawLine(QPointF(14, 4), QPointF(19, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(10.5, 16.5), 3.5, 3);
    p.restore();
}

// The author's face with its microphone badge, or the music note of an audio file.
void pintarCaraDeNota(QPainter& p, const QRectF& cara, bool archivo, bool propio, const QString& autor,
                      const std::optional<QString>& foto, const QFont& base, const TolvanColors& c) {
    if (archivo) {
        pintarNotaMusical(p, cara.adjusted(8, 8, -8, -8), c.textoSecundario);
        return;
    }
    pintarCara(p, cara.topLeft(), 40, autor, foto, Qt::transparent, 0, base);
    const QRectF insignia(cara.right() - 14, cara.bottom() - 14, 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(propio ? c.burbujaPropia : c.burbuja);
    p.drawEllipse(insignia);
    pintarIconoDelCompositor(p, IconoDelCompositor::microfono, insignia.adjusted(2, 2, -2, -2), c.textoSecundario);
}

// The play/pause icon at a morph value, `lado` px, centred in `caja`. The fill is traced with a
// thin round-joined pen of the same colour so that the corners are soft at every step.
void pintarPlayPausa(QPainter& p, const QRectF& caja, double morfo, double lado, const QColor& color) {
    const QPointF origen = caja.center() - QPointF(lado / 2, lado / 2);
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    for (const QPolygonF& forma : NotaDeVoz::formaDelBoton(morfo, lado)) p.drawPolygon(forma.translated(origen));
}

}  // namespace

const std::array<double, NotaDeVoz::kBarras>& NotaDeVoz::alturas() {
    static const std::array<double, kBarras> a = {0.3,  0.55, 0.75, 0.4,  0.65, 1.0,  0.55, 0.3, 0.45,
                                                  0.85, 0.65, 0.4,  0.55, 0.75, 0.45, 0.9,  0.6, 0.35,
                                                  0.5,  0.7,  0.42, 0.62, 0.3,  0.55, 0.8};
    return a;
}

QString NotaDeVoz::duracion(int segundos) { return _formatChatDuration(segundos); }

QString NotaDeVoz::etiqueta(const EstadoDeNota& e, int largo) {
    if (e.arrastre) return duracion(static_cast<int>(std::floor(*e.arrastre * largo)));
    if (e.reproduciendo) return duracion(e.segundos);
    const double p = std::clamp(e.progreso, 0.0, 1.0);
    if (p > 0) return duracion(static_cast<int>(std::floor(p * largo)));
    return duracion(largo);
}

double NotaDeVoz::fraccion(double x, double ancho) {
    if (!(ancho > 0)) return 0;
    return std::clamp(x / ancho, 0.0, 1.0);
}

std::array<NotaDeVoz::Barra, NotaDeVoz::kBarras> NotaDeVoz::barras(double ancho, double f) {
    std::array<Barra, kBarras> r;
    const double w = std::max(0.0, (ancho - 48) / kBarras);
    const double alto = kAltoDeOnda;
    for (int i = 0; i < kBarras; ++i) {
        const double h = alturas()[static_cast<size_t>(i)] * alto;
        const double t = std::clamp((f - static_cast<double>(i) / kBarras) * kBarras, 0.0, 1.0);
        r[static_cast<size_t>(i)] = {QRectF(i * (w + 2), (alto - h) / 2, w, h), t};
    }
    return r;
}

std::pair<double, double> NotaDeVoz::pulgar(double ancho, double f, bool arrastrando) {
    const double radio = arrastrando ? 7 : 5;
    const double x = ancho > 2 * radio ? std::clamp(f * ancho, radio, ancho - radio) : ancho / 2;
    return {x, radio};
}

NotaDeVoz::Cambio NotaDeVoz::cambioEnLaOnda(double ancho, const EstadoDeNota& antes, const EstadoDeNota& ahora) {
    const auto mostrada = [](const EstadoDeNota& e) { return e.arrastre.value_or(std::clamp(e.progreso, 0.0, 1.0)); };
    const double fAntes = mostrada(antes);
    const double fAhora = mostrada(ahora);
    // The bars and the thumb stand in the waveform's band, centred in the button's height.
    const double arriba = (kLado - kAltoDeOnda) / 2;
    Cambio cambio;
    const auto eran = barras(ancho, fAntes);
    const auto son = barras(ancho, fAhora);
    for (size_t i = 0; i < son.size(); ++i)
        if (eran[i].mezcla != son[i].mezcla) cambio.onda |= son[i].rect.translated(0, arriba);
    const auto [xAntes, radioAntes] = pulgar(ancho, fAntes, antes.arrastre.has_value());
    const auto [xAhora, radioAhora] = pulgar(ancho, fAhora, ahora.arrastre.has_value());
    if (xAntes != xAhora || radioAntes != radioAhora) {
        const double centro = arriba + kAltoDeOnda / 2;
        cambio.onda |= QRectF(xAntes - radioAntes, centro - radioAntes, 2 * radioAntes, 2 * radioAntes);
        cambio.onda |= QRectF(xAhora - radioAhora, centro - radioAhora, 2 * radioAhora, 2 * radioAhora);
    }
    // The playing note shows its second; any other state its fraction or its length.
    const bool otraEtiqueta = antes.reproduciendo != ahora.reproduciendo || antes.arrastre != ahora.arrastre ||
                              (ahora.reproduciendo ? antes.segundos != ahora.segundos : fAntes != fAhora);
    if (otraEtiqueta) cambio.etiqueta = QRectF(0, kLado, ancho, kAltoDeEtiqueta);
    return cambio;
}

std::array<QPolygonF, 2> NotaDeVoz::formaDelBoton(double morfo, double lado) {
    // In fractions of the side. The triangle (0.3, 0.18) – (0.82, 0.5) – (0.3, 0.82) is cut
    // at x = 0.56: its left half is a four-cornered piece, its right half a triangle whose
    // tip counts twice; each becomes one bar.
    using Esquinas = std::array<QPointF, 4>;
    static const Esquinas playIzquierda = {QPointF(0.3, 0.18), QPointF(0.56, 0.34), QPointF(0.56, 0.66),
                                           QPointF(0.3, 0.82)};
    static const Esquinas playDerecha = {QPointF(0.56, 0.34), QPointF(0.82, 0.5), QPointF(0.82, 0.5),
                                         QPointF(0.56, 0.66)};
    static const Esquinas pausaIzquierda = {QPointF(0.25, 0.2), QPointF(0.42, 0.2), QPointF(0.42, 0.8),
                                            QPointF(0.25, 0.8)};
    static const Esquinas pausaDerecha = {QPointF(0.58, 0.2), QPointF(0.75, 0.2), QPointF(0.75, 0.8),
                                          QPointF(0.58, 0.8)};
    const double t = std::clamp(morfo, 0.0, 1.0);
    const auto entre = [t, lado](const Esquinas& a, const Esquinas& b) {
        QPolygonF forma;
        for (size_t i = 0; i < a.size(); ++i) forma << (a[i] + (b[i] - a[i]) * t) * lado;
        return forma;
    };
    return {entre(playIzquierda, pausaIzquierda), entre(playDerecha, pausaDerecha)};
}

double NotaDeVoz::lineal(double desde, bool haciaPausa, int64_t ms) {
    const double avance = static_cast<double>(std::max<int64_t>(0, ms)) / kMorfoMs;
    return std::clamp(haciaPausa ? desde + avance : desde - avance, 0.0, 1.0);
}

double NotaDeVoz::suavizado(double lineal) {
    // Slow at both ends: the cubic Bézier through (0.42, 0) and (0.58, 1).
    static const QEasingCurve curva = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curva.valueForProgress(std::clamp(lineal, 0.0, 1.0));
}

// Long: the note's measures, its tap zones and its painting are made in one place so that a
// zone never drifts from what is drawn under it.
Parte NotaDeVoz::parte(const Entrada& e) {
    const double ancho = std::max(0.0, e.ancho);
    const double anchoDeOnda = std::max(0.0, ancho - 2 * kLado - 4);
    const QSizeF tamano(ancho, 4 + kLado + kAltoDeEtiqueta);
    Parte parte{tamano, false, {}};
    const QRectF boton(kLado, 4, kLado, kLado);
    const QRectF onda(2 * kLado + 4, 4, anchoDeOnda, kLado + kAltoDeEtiqueta);
    if (!e.control) parte.zonas.push_back({boton, accionReproducir(), {}});
    parte.zonas.push_back({onda, accionOnda(), {}});
    QRectF rectPie;
    if (e.pie) {
        const double w = std::min(e.pie->tamano.width(), anchoDeOnda);
        rectPie = QRectF(onda.right() - w, onda.bottom() - kAltoDeEtiqueta, w, kAltoDeEtiqueta);
        // Laid over the waveform: a tap on the time or ticks does not seek.
        parte.zonas.push_back({rectPie, accionPie(), {}});
    }
    const TolvanColors c = e.colores;
    const QFont chica = fuenteDe(e.base, 11);
    const auto control = e.control;
    const auto pie = e.pie;
    const NotasDelFeed* notas = e.notas;
    struct Datos {
        QString id;
        bool propio, archivo;
        QString autor;
        std::optional<QString> fotoDelAutor;
        int duracion;
        QFont base;
    };
    const Datos datos{e.id, e.propio, e.archivo, e.autor, e.fotoDelAutor, e.duracion, e.base};
    parte.pintar = [=](QPainter& p, const QRectF& r) {
        const EstadoDeNota estado = notas ? notas->de(datos.id) : EstadoDeNota{};
        p.save();
        p.translate(r.topLeft());
        p.setRenderHint(QPainter::Antialiasing);
        // A frame of the playing note repaints its waveform and time only: the face and the
        // button outside that part are left as they are.
        // The painted area itself, not its bounding box: a frame may repaint the thumb and the
        // time apart, with the bars between them left as they are.
        const std::optional<QRegion> pintado = p.hasClipping() ? std::optional<QRegion>(p.clipRegion()) : std::nullopt;
        const auto toca = [&](const QRectF& caja) {
            return !pintado || pintado->intersects(caja.toAlignedRect().adjusted(-1, -1, 1, 1));
        };
        // 1. The face with its microphone badge, or the music note of a file.
        const QRectF cara(2, 6, 40, 40);
        if (toca(cara.adjusted(0, 0, 4, 4)))
            pintarCaraDeNota(p, cara, datos.archivo, datos.propio, datos.autor, datos.fotoDelAutor, datos.base, c);
        // 2. The send control, the loading spinner or the play/pause button.
        if (!toca(boton)) {
            // Not part of this frame.
        } else if (control) {
            control->pintar(p,
                            QRectF(boton.center() - QPointF(control->tamano.width() / 2, control->tamano.height() / 2),
                                   control->tamano));
        } else if (estado.cargando) {
            p.setPen(QPen(c.acento, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(boton.center() - QPointF(11, 11), QSizeF(22, 22)), 90 * 16, -270 * 16);
        } else {
            pintarPlayPausa(p, boton, estado.morfo, 32, c.textoSecundario);
        }
        // 3. The waveform, its thumb and the time label.
        const double mostrada = estado.arrastre.value_or(std::clamp(estado.progreso, 0.0, 1.0));
        QColor sinTocar = c.textoSecundario;
        sinTocar.setAlphaF(sinTocar.alphaF() * 0.5f);
        const QPointF origen(onda.left(), onda.top() + (kLado - kAltoDeOnda) / 2);
        p.setPen(Qt::NoPen);
        for (const Barra& b : barras(onda.width(), mostrada)) {
            if (b.rect.width() <= 0 || !toca(b.rect.translated(origen))) continue;
            p.setBrush(mezclar(sinTocar, c.acento, b.mezcla));
            p.drawRoundedRect(b.rect.translated(origen), b.rect.width() / 2, b.rect.width() / 2);
        }
        const auto [x, radio] = pulgar(onda.width(), mostrada, estado.arrastre.has_value());
        p.setBrush(c.acento);
        p.drawEllipse(QPointF(origen.x() + x, origen.y() + kAltoDeOnda / 2), radio, radio);
        // A frame of the bars alone leaves the time as it is.
        const QRectF rectDeEtiqueta(onda.left(), onda.top() + kLado, onda.width(), kAltoDeEtiqueta);
        if (toca(rectDeEtiqueta)) {
            p.setFont(chica);
            p.setPen(c.textoSecundario);
            p.drawText(rectDeEtiqueta, Qt::AlignLeft | Qt::AlignVCenter, etiqueta(estado, datos.duracion));
        }
        // The time and ticks of the message lie on the label's row: a frame of the bars alone
        // does not lay their text out again.
        if (pie && toca(rectPie)) pie->pintar(p, rectPie);
        p.restore();
    };
    return parte;
}

// ---- The playback snapshot and the waveform's drag ----

NotasDelFeed::NotasDelFeed(Clock& reloj, QObject* parent) : QObject(parent), reloj_(&reloj) {}

void NotasDelFeed::setReloj(Clock& reloj) {
    limitador_.cancel();
    pendiente_.reset();
    cuadros_.cancel();
    const QStringList ids = morfos_.keys();
    morfos_.clear();
    reloj_ = &reloj;
    if (!ids.isEmpty()) Q_EMIT cambioDelBoton(ids);
}

EstadoDeNota NotasDelFeed::de(const QString& id) const {
    EstadoDeNota e;
    const Reproduccion& r = reproduccion_;
    e.reproduciendo = r.sonando && *r.sonando == id;
    e.cargando = r.cargando && *r.cargando == id;
    if (e.reproduciendo) {
        e.progreso = r.progreso;
        e.segundos = r.segundos;
    } else if (r.enPausa && *r.enPausa == id) {
        e.progreso = r.fraccionEnPausa;
    }
    if (arrastre_ && id == id_) e.arrastre = arrastre_;
    e.morfo = NotaDeVoz::suavizado(linealDe(id, e.reproduciendo));
    return e;
}

double NotasDelFeed::linealDe(const QString& id, bool reproduciendo) const {
    const auto it = morfos_.constFind(id);
    if (it == morfos_.cend()) return reproduciendo ? 1 : 0;
    return NotaDeVoz::lineal(it->desde, it->haciaPausa, reloj_->now() - it->inicioMs);
}

void NotasDelFeed::seguirMorfos(const Reproduccion& antes) {
    // Only the note that starts and the one that stops playing change their icon.
    QStringList notas;
    for (const std::optional<QString>& v : {antes.sonando, reproduccion_.sonando})
        if (v && !notas.contains(*v)) notas << *v;
    for (const QString& id : std::as_const(notas)) {
        const bool antesSonaba = antes.sonando == id;
        const bool suena = reproduccion_.sonando == id;
        if (antesSonaba == suena) continue;
        const double desde = linealDe(id, antesSonaba);
        const double hasta = suena ? 1 : 0;
        if (!animacionesActivas() || desde == hasta) {
            morfos_.remove(id);
            continue;
        }
        // A morph turned around midway goes back from where it is.
        morfos_.insert(id, Morfo{desde, suena, reloj_->now()});
    }
    if (!morfos_.isEmpty() && !cuadros_.isActive())
        cuadros_ = reloj_->repeating(NotaDeVoz::kCuadroMs, [this] { cuadroDeMorfo(); });
    if (morfos_.isEmpty()) cuadros_.cancel();
}

void NotasDelFeed::cuadroDeMorfo() {
    const QStringList ids = morfos_.keys();
    for (const QString& id : ids) {
        const Morfo& m = morfos_[id];
        const double hasta = m.haciaPausa ? 1 : 0;
        if (NotaDeVoz::lineal(m.desde, m.haciaPausa, reloj_->now() - m.inicioMs) == hasta) morfos_.remove(id);
    }
    // The last frame paints the icon where it rests; then nothing repaints any more.
    if (morfos_.isEmpty()) cuadros_.cancel();
    if (!ids.isEmpty()) Q_EMIT cambioDelBoton(ids);
}

void NotasDelFeed::fijar(const Reproduccion& r) {
    if (r == reproduccion_) return;
    // The playing note moved on: only its waveform and time show it.
    const bool soloAvanzo = r.sonando && r.sonando == reproduccion_.sonando && r.cargando == reproduccion_.cargando &&
                            r.enPausa == reproduccion_.enPausa && r.fraccionEnPausa == reproduccion_.fraccionEnPausa;
    if (soloAvanzo) {
        reproduccion_ = r;
        Q_EMIT avance(*r.sonando);
        return;
    }
    QStringList ids;
    const std::initializer_list<const std::optional<QString>*> notas = {
        &reproduccion_.sonando, &reproduccion_.cargando, &reproduccion_.enPausa, &r.sonando, &r.cargando, &r.enPausa};
    for (const std::optional<QString>* v : notas)
        if (*v && !ids.contains(**v)) ids << **v;
    const Reproduccion antes = reproduccion_;
    reproduccion_ = r;
    seguirMorfos(antes);
    if (!ids.isEmpty()) Q_EMIT cambio(ids);
}

void NotasDelFeed::presionar(const QString& id, double x, double ancho) {
    cancelar();
    id_ = id;
    ancho_ = ancho;
    xInicial_ = x;
    presionado_ = true;
}

void NotasDelFeed::mover(double x) {
    if (!presionado_) return;
    // A drag starts once the pointer left the press by a few pixels; until then it is a tap.
    if (!arrastre_ && std::abs(x - xInicial_) < 4) return;
    const double f = NotaDeVoz::fraccion(x, ancho_);
    if (!arrastre_) {
        empezar(f);
        return;
    }
    moverA(f);
}

void NotasDelFeed::soltar(double x) {
    if (!presionado_) return;
    presionado_ = false;
    limitador_.cancel();
    pendiente_.reset();
    const QString id = id_;
    if (!arrastre_) {
        // A tap seeks to where it was released.
        Q_EMIT saltarA(id, NotaDeVoz::fraccion(x, ancho_));
        return;
    }
    const double f = *arrastre_;
    Q_EMIT saltarA(id, f);
    arrastre_.reset();
    Q_EMIT cambio({id});
}

void NotasDelFeed::cancelar() {
    limitador_.cancel();
    pendiente_.reset();
    presionado_ = false;
    if (!arrastre_) return;
    arrastre_.reset();
    Q_EMIT cambio({id_});
}

void NotasDelFeed::empezar(double f) { moverA(f); }

void NotasDelFeed::moverA(double f) {
    arrastre_ = f;
    Q_EMIT cambio({id_});
    saltarConLimite(f);
}

void NotasDelFeed::saltarConLimite(double f) {
    if (limitador_.isActive()) {
        pendiente_ = f;
        return;
    }
    Q_EMIT saltarA(id_, f);
    limitador_ = reloj_->singleShot(NotaDeVoz::kLimiteMs, [this] {
        if (!pendiente_ || !presionado_) return;
        const double siguiente = *pendiente_;
        pendiente_.reset();
        saltarConLimite(siguiente);
    });
}

}  // namespace tolvan

#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"

#include "features/workspace/presentation/widgets/composer/iconos_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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

// The play triangle or the two pause bars, `lado` px, centred in `caja`.
void pintarPlayPausa(QPainter& p, const QRectF& caja, bool pausa, double lado, const QColor& color) {
    const QRectF r(caja.center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (pausa) {
        p.drawRoundedRect(QRectF(r.left() + lado * 0.25, r.top() + lado * 0.2, lado * 0.17, lado * 0.6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(r.left() + lado * 0.58, r.top() + lado * 0.2, lado * 0.17, lado * 0.6), 1.5, 1.5);
        return;
    }
    QPainterPath triangulo;
    triangulo.moveTo(r.left() + lado * 0.3, r.top() + lado * 0.18);
    triangulo.lineTo(r.left() + lado * 0.82, r.center().y());
    triangulo.lineTo(r.left() + lado * 0.3, r.bottom() - lado * 0.18);
    triangulo.closeSubpath();
    p.drawPath(triangulo);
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

std::vector<NotaDeVoz::Barra> NotaDeVoz::barras(double ancho, double f) {
    std::vector<Barra> r;
    const double w = std::max(0.0, (ancho - 48) / kBarras);
    const double alto = kAltoDeOnda;
    r.reserve(kBarras);
    for (int i = 0; i < kBarras; ++i) {
        const double h = alturas()[static_cast<size_t>(i)] * alto;
        const double t = std::clamp((f - static_cast<double>(i) / kBarras) * kBarras, 0.0, 1.0);
        r.push_back({QRectF(i * (w + 2), (alto - h) / 2, w, h), t});
    }
    return r;
}

std::pair<double, double> NotaDeVoz::pulgar(double ancho, double f, bool arrastrando) {
    const double radio = arrastrando ? 7 : 5;
    const double x = ancho > 2 * radio ? std::clamp(f * ancho, radio, ancho - radio) : ancho / 2;
    return {x, radio};
}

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
        // 1. The face with its microphone badge, or the music note of a file.
        const QRectF cara(2, 6, 40, 40);
        if (datos.archivo) {
            pintarNotaMusical(p, cara.adjusted(8, 8, -8, -8), c.textoSecundario);
        } else {
            pintarCara(p, cara.topLeft(), 40, datos.autor, datos.fotoDelAutor, Qt::transparent, 0, datos.base);
            const QRectF insignia(cara.right() - 14, cara.bottom() - 14, 18, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(datos.propio ? c.burbujaPropia : c.burbuja);
            p.drawEllipse(insignia);
            pintarIconoDelCompositor(p, IconoDelCompositor::microfono, insignia.adjusted(2, 2, -2, -2),
                                     c.textoSecundario);
        }
        // 2. The send control, the loading spinner or the play/pause button.
        if (control) {
            control->pintar(p,
                            QRectF(boton.center() - QPointF(control->tamano.width() / 2, control->tamano.height() / 2),
                                   control->tamano));
        } else if (estado.cargando) {
            p.setPen(QPen(c.acento, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(boton.center() - QPointF(11, 11), QSizeF(22, 22)), 90 * 16, -270 * 16);
        } else {
            pintarPlayPausa(p, boton, estado.reproduciendo, 32, c.textoSecundario);
        }
        // 3. The waveform, its thumb and the time label.
        const double mostrada = estado.arrastre.value_or(std::clamp(estado.progreso, 0.0, 1.0));
        QColor sinTocar = c.textoSecundario;
        sinTocar.setAlphaF(sinTocar.alphaF() * 0.5f);
        const QPointF origen(onda.left(), onda.top() + (kLado - kAltoDeOnda) / 2);
        p.setPen(Qt::NoPen);
        for (const Barra& b : barras(onda.width(), mostrada)) {
            if (b.rect.width() <= 0) continue;
            p.setBrush(mezclar(sinTocar, c.acento, b.mezcla));
            p.drawRoundedRect(b.rect.translated(origen), b.rect.width() / 2, b.rect.width() / 2);
        }
        const auto [x, radio] = pulgar(onda.width(), mostrada, estado.arrastre.has_value());
        p.setBrush(c.acento);
        p.drawEllipse(QPointF(origen.x() + x, origen.y() + kAltoDeOnda / 2), radio, radio);
        p.setFont(chica);
        p.setPen(c.textoSecundario);
        p.drawText(QRectF(onda.left(), onda.top() + kLado, onda.width(), kAltoDeEtiqueta),
                   Qt::AlignLeft | Qt::AlignVCenter, etiqueta(estado, datos.duracion));
        if (pie) pie->pintar(p, rectPie);
        p.restore();
    };
    return parte;
}

// ---- The playback snapshot and the waveform's drag ----

NotasDelFeed::NotasDelFeed(Clock& reloj, QObject* parent) : QObject(parent), reloj_(reloj) {}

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
    return e;
}

void NotasDelFeed::fijar(const Reproduccion& r) {
    if (r == reproduccion_) return;
    QStringList ids;
    const std::initializer_list<const std::optional<QString>*> notas = {
        &reproduccion_.sonando, &reproduccion_.cargando, &reproduccion_.enPausa, &r.sonando, &r.cargando, &r.enPausa};
    for (const std::optional<QString>* v : notas)
        if (*v && !ids.contains(**v)) ids << **v;
    reproduccion_ = r;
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
    limitador_ = reloj_.singleShot(NotaDeVoz::kLimiteMs, [this] {
        if (!pendiente_ || !presionado_) return;
        const double siguiente = *pendiente_;
        pendiente_.reset();
        saltarConLimite(siguiente);
    });
}

}  // namespace tolvan

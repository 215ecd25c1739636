/*
 * Paints a round avatar: a photo or SVG drawing if the data has an address, else an initial on a
 * gradient disc or an icon on a tinted one, with an optional ring around it. `reconstruir` keeps
 * the child widget that shows the picture in step with the data, the size and the screen, while
 * the ring and the fallback are painted here, beneath that child. The painting functions are
 * static and take the data and a `Contexto`, so a view can paint a fallback without an avatar
 * widget. Shadows and finished initials sit in two static maps shared by all avatars and used
 * without a lock, so calls must stay on one thread.
 */
#include "core/ui/controles/user_avatar.h"

#include "core/ui/controles/avatar_svg.h"
#include "core/ui/controles/foto_sobre_respaldo.h"
#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace tolvan {

namespace {

// Opaque 0xAARRGGBB pairs, start and end of each gradient. The number of pairs must match the `%
// 7` in `_gradientFor`, and reordering them changes the colours that existing texts get.
constexpr std::array<std::pair<QRgb, QRgb>, 7> kGradientes = {{
    {0xFFF79045, 0xFFF74553},
    {0xFF53F745, 0xFF45ACF7},
    {0xFFEA45F7, 0xFF45ACF7},
    {0xFFFDF52A, 0xFFF79045},
    {0xFF45ACF7, 0xFFEA45F7},
    {0xFF53F745, 0xFFFDF52A},
    {0xFFF74553, 0xFFEA45F7},
}};

constexpr double kBordeDeSombra = 3;  // the shadow fades out over the square's last pixels

// A missing text and an empty one count alike; where this returns false the optional holds a value
// and may be dereferenced.
bool vacio(const std::optional<QString>& texto) { return !texto || texto->isEmpty(); }

// The channel-by-channel midpoint, which is the colour a two-stop gradient has halfway.
QColor mezclar(const QColor& a, const QColor& b) {
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2,
                            (a.alphaF() + b.alphaF()) / 2);
}

// The colour as it shows over an opaque ground.
QColor sobre(const QColor& color, const QColor& fondo) {
    // The result is opaque, and the ground's own alpha is ignored. Black at alpha 0.25 over white
    // gives 0 × 0.25 + 1 × 0.75 = 0.75 in each channel.
    const double a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + fondo.redF() * (1 - a), color.greenF() * a + fondo.greenF() * (1 - a),
                            color.blueF() * a + fondo.blueF() * (1 - a));
}

// A person: head and shoulders, in the given colour, inside the square.
void pintarPersona(QPainter& p, const QRectF& caja, const QColor& color) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double s = caja.width();
    // The head spans 0.12 to 0.52 of the side, which leaves a gap of 0.06 above the shoulders,
    // whose top is at 0.58.
    p.drawEllipse(QPointF(caja.center().x(), caja.top() + s * 0.32), s * 0.2, s * 0.2);
    QPainterPath hombros;
    const QRectF torso(caja.left() + s * 0.16, caja.top() + s * 0.58, s * 0.68, s * 0.6);
    hombros.moveTo(torso.left(), caja.top() + s * 0.92);
    // Qt measures angles counter-clockwise, so a sweep of -180 from 180 runs from the left over
    // the top to the right. Only the upper half of the ellipse is used; its lower half would reach
    // 1.18 of the side, outside the box.
    hombros.arcTo(torso, 180, -180);
    hombros.closeSubpath();
    p.drawPath(hombros);
    p.restore();
}

// Gaussian blur of an 8-bit alpha mask, one axis at a time; pixels beyond the edge count as
// transparent.
QImage difuminar(const QImage& mascara, double sigma) {
    // Beyond three deviations a weight is under about 1% of the central one, so the kernel is cut
    // there. `sigma` must be above zero, as it divides below.
    const int radio = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> nucleo(static_cast<size_t>(2 * radio + 1));
    double suma = 0;
    for (int i = -radio; i <= radio; ++i)
        suma += nucleo[static_cast<size_t>(i + radio)] = std::exp(-i * i / (2 * sigma * sigma));
    // Makes the weights add up to 1, so the inside of a solid shape keeps its full alpha although
    // the kernel is cut short.
    for (double& k : nucleo) k /= suma;
    const int w = mascara.width(), h = mascara.height();
    // The horizontal pass stays in floating point so that rounding happens once, after the
    // vertical pass. Two passes read 2 × (2 × radio + 1) values per pixel: 50 for a radius of 12,
    // against 625 for a square kernel.
    std::vector<double> fila(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Rows are reached through the scan line because QImage pads them to whole 32-bit words,
        // so a row may be longer than `w` bytes.
        const uchar* origen = mascara.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radio; i <= radio; ++i) {
                const int xi = x + i;
                if (xi >= 0 && xi < w) v += nucleo[static_cast<size_t>(i + radio)] * origen[xi];
            }
            fila[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
        }
    }
    QImage salida(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        uchar* destino = salida.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radio; i <= radio; ++i) {
                const int yi = y + i;
                if (yi >= 0 && yi < h)
                    v += nucleo[static_cast<size_t>(i + radio)] *
                         fila[static_cast<size_t>(yi) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            }
            destino[x] = static_cast<uchar>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return salida;
}

}  // namespace

QImage UserAvatar::sombraDe(double lado, const QRectF& area, const QColor& color, qreal dpr) {
    // Every avatar of one size and colour casts the same shadow, and a blur costs far more
    // than a lookup: a grid of people makes dozens of them at once. The images are shared,
    // and the few kinds a screen shows are kept.
    using Clave = std::tuple<double, double, double, double, double, QRgb, qreal>;
    static std::map<Clave, QImage> hechas;
    // Holds every argument of `hacerSombra`. An input added there must join the key, or two
    // different shadows would share one image.
    const Clave clave{lado, area.x(), area.y(), area.width(), area.height(), color.rgba(), dpr};
    if (const auto it = hechas.find(clave); it != hechas.end()) return it->second;
    constexpr size_t kGuardadas = 64;
    // The map is emptied whole rather than by age. Images already handed out stay valid, since
    // each QImage copy keeps its shared pixels alive.
    if (hechas.size() >= kGuardadas) hechas.clear();
    return hechas.emplace(clave, hacerSombra(lado, area, color, dpr)).first->second;
}

// Draws the disc as an alpha mask, blurs it, crops it to the square, tints it and fades its edges.
// All of this is in device pixels; the pixel ratio is put on the image only at the end.
QImage UserAvatar::hacerSombra(double lado, const QRectF& area, const QColor& color, qreal dpr) {
    // The blur radius in the usual sense (the shadow fades out about that far beyond the
    // shape) as a Gaussian's deviation.
    const double sigma = (kDifuminadoDeSombra * 0.57735 + 0.5) * dpr;
    // The mask is made with a margin so that the disc's lowered edge, past the square,
    // blurs as it would in the open.
    const int margen = static_cast<int>(std::ceil(3 * sigma));
    const int pixeles = static_cast<int>(std::ceil(lado * dpr));
    QImage mascara(pixeles + 2 * margen, pixeles + 2 * margen, QImage::Format_Alpha8);
    mascara.fill(0);
    {
        // The block ends this painter before the mask is read for the blur.
        QPainter p(&mascara);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        // The margin is in device pixels, so the translation must come before the scale; the other
        // way round it would be multiplied by the ratio too.
        p.translate(margen, margen);
        p.scale(dpr, dpr);
        p.drawEllipse(area.translated(0, kBajadaDeSombra));
    }
    const QImage difuminada = difuminar(mascara, sigma);
    QImage sombra(pixeles, pixeles, QImage::Format_ARGB32_Premultiplied);
    sombra.fill(Qt::transparent);
    QPainter p(&sombra);
    // Rows above the disc's top stay transparent. With the default ring the disc starts at 2.5 +
    // 3.5 = 6, so at a ratio of 1 rows 0 to 5 are left empty; without a ring nothing is skipped.
    // Source and target have the same size, so the copy does not rescale.
    const int arriba = static_cast<int>(std::floor(area.top() * dpr));
    p.drawImage(QRect(0, arriba, pixeles, pixeles - arriba), difuminada,
                QRect(margen, margen + arriba, pixeles, pixeles - arriba));
    // Replaces the colour but keeps the blurred alpha, multiplied by the alpha of `color`.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(sombra.rect(), color);
    // The painter must be finished before the rows are written directly below.
    p.end();
    // Fades out over the square's last pixels instead of ending in a hard line at its edge.
    const double borde = kBordeDeSombra * dpr;
    for (int y = 0; y < pixeles; ++y) {
        auto* fila = reinterpret_cast<QRgb*>(sombra.scanLine(y));
        for (int x = 0; x < pixeles; ++x) {
            // Distance from the pixel's centre to the nearest edge. At a ratio of 1 the outermost
            // pixel gets 0.5 / 3, the next 1.5 / 3, the third 2.5 / 3, and the fourth is left as
            // it is.
            const double cerca = std::min({x + 0.5, y + 0.5, pixeles - x - 0.5, pixeles - y - 0.5});
            if (cerca >= borde) continue;
            const double f = cerca / borde;
            const QRgb c = fila[x];
            // The format is premultiplied, so the colour channels must shrink by the same factor
            // as the alpha.
            fila[x] = qRgba(qRound(qRed(c) * f), qRound(qGreen(c) * f), qRound(qBlue(c) * f), qRound(qAlpha(c) * f));
        }
    }
    // Set last, because a painter opened on an image that already has a ratio would scale the
    // device coordinates used above.
    sombra.setDevicePixelRatio(dpr);
    return sombra;
}

// A null `fuente` means the global source. The pointer is kept but not owned.
UserAvatar::UserAvatar(DatosDeAvatar datos, QWidget* parent, FuenteDeImagenes* fuente)
    : QWidget(parent), datos_(std::move(datos)), fuente_(fuente ? fuente : FuenteDeImagenes::global()) {
    setObjectName(QStringLiteral("avatar"));
    // Qt does not fill the widget's background, so what lies behind shows around the disc.
    setAttribute(Qt::WA_NoSystemBackground);
    const int lado = static_cast<int>(std::lround(2 * datos_.radius));
    setFixedSize(lado, lado);
    reconstruir();
}

// Replaces any initial and icon in `datos` but keeps its address, so a photo still wins over the
// initial. Without a parent the caller owns the result.
UserAvatar* UserAvatar::fromName(const QString& name, DatosDeAvatar datos, QWidget* parent, FuenteDeImagenes* fuente) {
    datos.inicial = inicialDe(name);
    datos.icono.reset();
    return new UserAvatar(std::move(datos), parent, fuente);
}

void UserAvatar::setDatos(DatosDeAvatar datos) {
    datos_ = std::move(datos);
    const int lado = static_cast<int>(std::lround(2 * datos_.radius));
    setFixedSize(lado, lado);
    // Called directly because an unchanged size brings no resize event, yet the address or the
    // ring may have changed.
    reconstruir();
    update();
}

QString UserAvatar::inicialDe(const QString& name) {
    const QString limpio = name.trimmed();
    if (limpio.isEmpty()) return QStringLiteral("?");
    // Cuts at a grapheme boundary, so a letter with a combining accent or an emoji made of several
    // UTF-16 units stays whole.
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, limpio);
    const qsizetype fin = grafemas.toNextBoundary();
    return limpio.left(fin > 0 ? fin : 1).toUpper();
}

bool UserAvatar::_isSvg(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // `dibujo.SVG?v=2` has the path `dibujo.SVG` and counts; `foto.png?f=.svg` does not.
    const QString ruta = parsed.isValid() ? parsed.path() : url;
    return ruta.toLower().endsWith(QLatin1String(".svg"));
}

int UserAvatar::_gradientFor(const QString& text) {
    if (text.isEmpty()) return 0;
    int64_t h = 0;
    // The remainder keeps `h` below 2^31, so the product fits easily in 64 bits. "A" is 65 and 65
    // % 7 = 2, the third pair; "B" gives 3. The same text gets the same pair on every run.
    for (const QChar unidad : text) h = (h * 31 + unidad.unicode()) % (int64_t{1} << 31);
    return static_cast<int>(h % 7);
}

UserAvatar::Par UserAvatar::parDeGradiente(int indice) {
    // An index outside 0..6 throws; a negative one becomes a huge unsigned value and throws too.
    const auto& par = kGradientes.at(static_cast<size_t>(indice));
    return {QColor::fromRgba(par.first), QColor::fromRgba(par.second)};
}

UserAvatar::ColoresDeRespaldo UserAvatar::coloresDeRespaldo(const DatosDeAvatar& datos, const QColor& superficie) {
    const auto [primero, segundo] = datos.backgroundColor
                                        ? Par{*datos.backgroundColor, *datos.backgroundColor}
                                        : parDeGradiente(_gradientFor(datos.inicial.value_or(QString())));
    // The text sits at the disc's centre, where the gradient is halfway, so contrast is judged
    // against that colour. Laying it over the surface counts a translucent background as it is
    // seen.
    const QColor medio = sobre(mezclar(primero, segundo), superficie);
    QColor tinta = TolvanColors::inkOn(medio);
    if (datos.foregroundColor && TolvanColors::contrast(*datos.foregroundColor, medio) >= 3)
        tinta = *datos.foregroundColor;
    return {primero, segundo, tinta};
}

QRectF UserAvatar::areaInterior(double radius, bool conAnillo) {
    DatosDeAvatar datos;
    datos.radius = radius;
    // Only the presence of a ring colour matters here, not which one; the ring's widths are the
    // defaults of `DatosDeAvatar`.
    if (conAnillo) datos.statusColor = QColor(Qt::black);
    return areaInterior(datos);
}

QRectF UserAvatar::areaInterior(const DatosDeAvatar& datos) {
    // With radius 20 and the default ring the margin is 6, which leaves a square of side 28 at (6,
    // 6).
    const double margen = datos.statusColor ? datos.anchoDeAnillo + datos.espacioDeAnillo : 0;
    const double lado = 2 * datos.radius;
    return QRectF(margen, margen, lado - 2 * margen, lado - 2 * margen);
}

// Decided by the address alone; whether the photo has arrived is the business of `fotoVisible`.
UserAvatar::Contenido UserAvatar::contenido() const {
    if (vacio(datos_.imageUrl)) return Contenido::respaldo;
    return _isSvg(*datos_.imageUrl) ? Contenido::svg : Contenido::foto;
}

bool UserAvatar::fotoVisible() const { return foto_ && foto_->cargada(); }

QSize UserAvatar::sizeHint() const {
    const int lado = static_cast<int>(std::lround(2 * datos_.radius));
    return {lado, lado};
}

// Safe to repeat: it runs on construction, new data, resize and screen change, and keeps a child
// that still fits the data.
void UserAvatar::reconstruir() {
    const QRect interior = areaInterior(datos_).toAlignedRect();
    const Contenido que = contenido();
    if (que != Contenido::svg || (svg_ && svg_->url() != *datos_.imageUrl)) {
        // Deleting the object clears the QPointer, so the check below sees null and builds a
        // drawing for the new address. Deleting null does nothing.
        delete svg_;
    }
    if (que != Contenido::foto) delete foto_;
    if (que == Contenido::svg && !svg_) {
        svg_ = new AvatarSvg(*datos_.imageUrl, fuente_, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        svg_->show();
    }
    if (que == Contenido::foto) {
        if (!foto_) {
            foto_ = new FotoSobreRespaldo(fuente_, std::nullopt, this);
            // `paintEvent` leaves out the fallback while the photo is visible, so a change in that
            // state needs a repaint.
            connect(foto_, &FotoSobreRespaldo::cargadaCambio, this, [this] { update(); });
            foto_->show();
        }
        // The size asked for is in device pixels: an interior of 28 at a ratio of 1.5 asks for 42.
        const int lado = static_cast<int>(std::ceil(interior.width() * devicePixelRatioF()));
        foto_->setFoto(*datos_.imageUrl, lado);
    }
    if (foto_) foto_->setGeometry(interior);
    if (svg_) svg_->setGeometry(interior);  // the drawing clips itself to its circle
}

void UserAvatar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reconstruir();
}

bool UserAvatar::event(QEvent* event) {
    // On another screen the pixel ratio (and so the photo's decode size) may change: the
    // photo listens again when its size does.
    if (event->type() == QEvent::ScreenChangeInternal) reconstruir();
    return QWidget::event(event);
}

UserAvatar::Contexto UserAvatar::Contexto::de(const QWidget* widget) {
    return {TolvanColorsX::colors(widget), widget->font(), widget->devicePixelRatioF()};
}

// The painter's origin must be the corner of the avatar's whole square, since the shadow covers
// that square while `area` is only the disc. Pen, brush and font are left changed.
void UserAvatar::pintarRespaldoDe(QPainter& p, const DatosDeAvatar& datos, const QRectF& area, const Contexto& ctx) {
    const TolvanColors& colores = ctx.colores;
    const double r = area.width() / 2;
    if (!vacio(datos.inicial)) {
        const ColoresDeRespaldo c = coloresDeRespaldo(datos, colores.superficie);
        QColor tono = c.segundo;
        tono.setAlphaF(0.28f);
        const qreal dpr = ctx.dpr;
        // Drawn before the disc, which covers its middle.
        p.drawImage(QPointF(0, 0), sombraDe(2 * datos.radius, area, tono, dpr));
        QLinearGradient gradiente(area.topLeft(), area.bottomRight());
        gradiente.setColorAt(0, c.primero);
        gradiente.setColorAt(1, c.segundo);
        p.setPen(Qt::NoPen);
        p.setBrush(gradiente);
        p.drawEllipse(area);
        QFont fuente = ctx.fuente;
        // A disc of radius 20 gives 17.2, rounded to 17 pixels. The minimum of 1 is there because
        // Qt rejects a pixel size of zero.
        fuente.setPixelSize(std::max(1, static_cast<int>(std::lround(0.86 * r))));
        fuente.setWeight(QFont::Bold);
        p.setFont(fuente);
        p.setPen(c.tinta);
        p.drawText(area, Qt::AlignCenter, *datos.inicial);
        return;
    }
    QColor fondo = datos.backgroundColor.value_or(colores.acento);
    // Only the default accent is thinned; a given background keeps its own alpha.
    if (!datos.backgroundColor) fondo.setAlphaF(0.15f);
    const QColor tinta = datos.foregroundColor.value_or(colores.acento);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(area);
    const QRectF caja(area.center().x() - r / 2, area.center().y() - r / 2, r, r);
    if (datos.icono && !datos.icono->isNull()) {
        QPixmap pix = datos.icono->pixmap(caja.size().toSize(), ctx.dpr);
        QPainter tenir(&pix);
        // Keeps the icon's alpha and replaces its colours, so the icon serves as a stencil for the
        // ink.
        tenir.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tenir.fillRect(pix.rect(), tinta);
        tenir.end();
        // The whole pixmap is fitted to the box, as QIcon may return one smaller than asked for.
        p.drawPixmap(caja, pix, QRectF(pix.rect()));
    } else {
        pintarPersona(p, caja, tinta);
    }
}

QImage UserAvatar::imagenDeRespaldo() const { return imagenDeRespaldo(datos_, Contexto::de(this)); }

QImage UserAvatar::imagenDeRespaldo(const DatosDeAvatar& datos, const Contexto& ctx) {
    // A list of people paints dozens of avatars at once; most share their look, and an
    // antialiased ring, gradient disc and glyph cost far more than copying an image.
    const TolvanColors& colores = ctx.colores;
    const ColoresDeRespaldo c = coloresDeRespaldo(datos, colores.superficie);
    const QRgb anillo =
        datos.statusColor ? colores.legible(*datos.statusColor, colores.superficie, 3).rgba() : QRgb(0);
    const qreal dpr = ctx.dpr;
    const int pixeles = static_cast<int>(std::ceil(2 * datos.radius * dpr));
    const auto pintar = [&] {
        QImage imagen(pixeles, pixeles, QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        imagen.setDevicePixelRatio(dpr);
        QPainter p(&imagen);
        // Only a fallback is painted here: the photo, if any, is the caller's.
        DatosDeAvatar respaldo = datos;
        respaldo.imageUrl.reset();
        pintarTodoDe(p, respaldo, ctx, false);
        p.end();
        return imagen;
    };
    // Without an initial the fallback is its icon on its own colours, which the key does not
    // hold: painted, not kept.
    if (vacio(datos.inicial)) return pintar();
    using Clave = std::tuple<double, double, double, bool, QRgb, QRgb, QRgb, QRgb, QString, QString, qreal>;
    static std::map<Clave, QImage> hechas;
    // Holds the resolved colours rather than those in the data, so a theme change that alters them
    // leads to another image. Anything new that affects how an initial is painted must be added
    // here.
    const Clave clave{datos.radius,
                      datos.anchoDeAnillo,
                      datos.espacioDeAnillo,
                      datos.statusColor.has_value(),
                      anillo,
                      c.primero.rgba(),
                      c.segundo.rgba(),
                      c.tinta.rgba(),
                      datos.inicial.value_or(QString()),
                      ctx.fuente.key(),
                      dpr};
    if (const auto it = hechas.find(clave); it != hechas.end()) return it->second;
    constexpr size_t kGuardadas = 256;
    if (hechas.size() >= kGuardadas) hechas.clear();
    return hechas.emplace(clave, pintar()).first->second;
}

void UserAvatar::pintarTodo(QPainter& p) const { pintarTodoDe(p, datos_, Contexto::de(this), fotoVisible()); }

void UserAvatar::pintarTodoDe(QPainter& p, const DatosDeAvatar& datos, const Contexto& ctx, bool fotoVisible) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TolvanColors& colores = ctx.colores;
    const QRectF interior = areaInterior(datos);
    const double lado = std::lround(2 * datos.radius);
    if (datos.statusColor) {
        QPen anillo(colores.legible(*datos.statusColor, colores.superficie, 3), datos.anchoDeAnillo);
        p.setPen(anillo);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so insetting by half its width (1.25 by default) keeps
        // the outer edge inside the square.
        const double m = datos.anchoDeAnillo / 2;
        p.drawEllipse(QRectF(0, 0, lado, lado).adjusted(m, m, -m, -m));
    }
    // The same choice as `contenido`, made from the data passed in; the two must stay in step.
    const Contenido que =
        vacio(datos.imageUrl) ? Contenido::respaldo : (_isSvg(*datos.imageUrl) ? Contenido::svg : Contenido::foto);
    switch (que) {
        case Contenido::svg:
            p.setPen(Qt::NoPen);
            p.setBrush(colores.superficieAlta);
            p.drawEllipse(interior);
            break;
        case Contenido::foto:
            // Once the photo is visible only the ring is painted, and the child widget shows the
            // picture.
            if (!fotoVisible) pintarRespaldoDe(p, datos, interior, ctx);
            break;
        case Contenido::respaldo:
            pintarRespaldoDe(p, datos, interior, ctx);
            break;
    }
}

void UserAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Contenido que = contenido();
    const bool respaldo = que == Contenido::respaldo || (que == Contenido::foto && !fotoVisible());
    // Only fallbacks with an initial are kept by `imagenDeRespaldo`; for an icon the detour
    // through an image would save nothing, so it is painted directly.
    if (respaldo && !vacio(datos_.inicial)) {
        p.drawImage(QPointF(0, 0), imagenDeRespaldo());
        return;
    }
    pintarTodo(p);
}

}  // namespace tolvan

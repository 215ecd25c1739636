/*
 * Draws and runs the layer that covers the window while the menu of a round button is open: a veil
 * made from a photo of the window, the options, an optional caption and a copy of the button. The
 * layer places these from the button's position, again on each window resize, and `avanzar` hands
 * them the progress of the animation. Each item turns its progress into a rise, a scale and an
 * opacity. Clicks, Escape and presses on the veil are passed back to the button, which decides
 * about choosing and closing. The layer checks that the button still exists before using it.
 */
#include "features/workspace/presentation/widgets/secciones/menu_del_boton_mas.h"

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

constexpr double kRadioDeInsignia = 20;
constexpr double kMargenDePildora = 12;

QFont fuenteDe(const QWidget* w, double pixeles, int peso) {
    QFont f = w->font();
    f.setPixelSize(static_cast<int>(pixeles));
    f.setWeight(static_cast<QFont::Weight>(peso));
    return f;
}

// The mean of three premultiplied ARGB pixels, channel by channel.
inline quint32 media(quint32 a, quint32 b, quint32 c) {
    // Adding one before dividing rounds to the nearest value: 1, 1, 0 gives 3 / 3 = 1 and 1, 0, 0
    // gives 2 / 3 = 0. Three times 255 gives 255 again, so a channel can't spill into the next.
    quint32 r = 0;
    for (int canal = 0; canal < 32; canal += 8) {
        const quint32 s = ((a >> canal) & 0xFF) + ((b >> canal) & 0xFF) + ((c >> canal) & 0xFF);
        r |= ((s + 1) / 3) << canal;
    }
    return r;
}

// One pass of a box blur of radius 1 along the rows, then one along the columns.
void pasarCaja(QImage& img) {
    // Works in place on an image with 32 bits per pixel and at least one row and one column. At
    // the borders the edge pixel stands in for the missing neighbour.
    const int w = img.width();
    const int h = img.height();
    std::vector<quint32> fila(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<quint32*>(img.scanLine(y));
        // The row is copied first because each pixel needs its left neighbour as it was before
        // this pass overwrote it.
        std::copy(p, p + w, fila.begin());
        for (int x = 0; x < w; ++x)
            p[x] = media(fila[std::size_t(std::max(x - 1, 0))], fila[std::size_t(x)],
                         fila[std::size_t(std::min(x + 1, w - 1))]);
    }
    // Down the columns: each row from the original rows above, at and below it.
    std::vector<quint32> arriba(static_cast<std::size_t>(w));
    // `arriba` and `actual` hold rows y - 1 and y as they were before the column pass, since the
    // image already contains the results there.
    std::vector<quint32> actual(static_cast<std::size_t>(w));
    auto* primera = reinterpret_cast<quint32*>(img.scanLine(0));
    std::copy(primera, primera + w, actual.begin());
    // The first row has nothing above it and uses itself instead.
    arriba = actual;
    for (int y = 0; y < h; ++y) {
        auto* p = reinterpret_cast<quint32*>(img.scanLine(y));
        // The row below has not been written yet, so it can be read straight from the image; the
        // last row uses itself.
        const quint32* abajo = y + 1 < h ? reinterpret_cast<const quint32*>(img.constScanLine(y + 1)) : actual.data();
        for (int x = 0; x < w; ++x) p[x] = media(arriba[std::size_t(x)], actual[std::size_t(x)], abajo[x]);
        if (y + 1 < h) {
            // The swap keeps row y as the next row's upper neighbour, and row y + 1 is saved
            // before the next turn overwrites it.
            arriba.swap(actual);
            std::copy(abajo, abajo + w, actual.begin());
        }
    }
}

}  // namespace

// ---- _Velo ----

_Velo::_Velo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("velo-del-menu"));
    // Qt paints no background behind an opaque widget, so `paintEvent` lays down the photo or the
    // theme's background before the tint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

QImage _Velo::desenfocar(const QImage& foto) {
    // At half the size three box passes of radius 1 each way come close to a Gaussian of
    // standard deviation 1.5 there, 3 at full size.
    QImage chica = foto.scaled(std::max(1, foto.width() / 2), std::max(1, foto.height() / 2), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A box three pixels wide has a variance of 2/3, so three passes add up to 2, a standard
    // deviation of about 1.41.
    for (int i = 0; i < 3; ++i) pasarCaja(chica);
    // The result has exactly the photo's pixel size, which lets `paintEvent` use one source
    // rectangle for both pictures.
    return chica.scaled(foto.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void _Velo::setFoto(QPixmap foto, bool desenfocar) {
    foto_ = std::move(foto);
    // The old blur is dropped at once so that it can't be drawn over a new photo when no new blur
    // is made.
    borrosa_ = QPixmap();
    if (desenfocar && !foto_.isNull()) {
        QElapsedTimer reloj;
        reloj.start();
        // The class name is needed because the bool parameter hides the method. The blur runs to
        // its end before this call returns; the time limit only decides whether its result is
        // kept.
        QImage borrosa = _Velo::desenfocar(foto_.toImage());
        // Too slow a machine goes without: the veil's tint alone still dims the window.
        if (reloj.elapsed() <= kMsMaximosDeDesenfoque) {
            borrosa_ = QPixmap::fromImage(std::move(borrosa));
            borrosa_.setDevicePixelRatio(foto_.devicePixelRatio());
        }
    }
    update();
}

void _Velo::setValor(double valor) {
    const double v = std::clamp(valor, 0.0, 1.0);
    if (v == valor_) return;
    valor_ = v;
    update();
}

void _Velo::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect zona = event->rect();
    const qreal escala = foto_.devicePixelRatio();
    // The source rectangle is in the photo's own pixels: at a ratio of 2, a zone at x 10 and 100
    // wide reads from 20, 200 wide.
    const QRectF origen(zona.x() * escala, zona.y() * escala, zona.width() * escala, zona.height() * escala);
    if (foto_.isNull()) {
        p.fillRect(zona, TolvanColorsX::colors(this).fondo);
    } else {
        p.drawPixmap(QRectF(zona), foto_, origen);
    }
    if (valor_ > 0.0 && !borrosa_.isNull()) {
        // The blurred picture fades in over the sharp one, so the blur seems to grow without being
        // computed again for each frame.
        p.setOpacity(valor_);
        p.drawPixmap(QRectF(zona), borrosa_, origen);
        p.setOpacity(1.0);
    }
    // At full value the alpha is 255 * 0.45 = 114.75, rounded to 115; at half it is 57.
    p.fillRect(zona, QColor(0, 0, 0, static_cast<int>(std::lround(255 * 0.45 * valor_))));
}

void _Velo::mousePressEvent(QMouseEvent* event) {
    // An accepted press does not go on to the layer, whose own handler would close the menu a
    // second time.
    event->accept();
    Q_EMIT tocado();
}

// ---- _ElementoNaciente ----

_ElementoNaciente::_ElementoNaciente(QWidget* parent) : QAbstractButton(parent) {}

void _ElementoNaciente::setCaja(const QRectF& caja) {
    caja_ = caja;
    colocar();
}

void _ElementoNaciente::setAvance(double movimiento, double opacidad) {
    if (movimiento == movimiento_ && opacidad == opacidad_) return;
    // Only movement changes the geometry; a change of opacity alone just needs a repaint.
    const bool mueve = movimiento != movimiento_;
    movimiento_ = movimiento;
    opacidad_ = opacidad;
    if (mueve) colocar();
    update();
}

void _ElementoNaciente::colocar() {
    // An item starts `subida_` pixels below its place and reaches it at movement 1: with 24, it is
    // still 12 pixels low at movement 0.5.
    const QPointF origen = caja_.topLeft() + QPointF(-kHolgura, -kHolgura + (1.0 - movimiento_) * subida_);
    // Widgets sit on whole pixels, so the fraction is kept in `desfase_` and added back when
    // painting; otherwise a slow rise would jump from pixel to pixel. Rounding down keeps the
    // fraction between 0 and 1 for negative positions too.
    const QPoint esquina(static_cast<int>(std::floor(origen.x())), static_cast<int>(std::floor(origen.y())));
    desfase_ = origen - QPointF(esquina);
    // The size makes room for the fraction as well: a width of 50 with an offset of 0.4 needs 51
    // pixels, plus the margin on both sides for what is drawn outside the box.
    const QSize lado(static_cast<int>(std::ceil(caja_.width() + desfase_.x())) + 2 * kHolgura,
                     static_cast<int>(std::ceil(caja_.height() + desfase_.y())) + 2 * kHolgura);
    setGeometry(QRect(esquina, lado));
}

QRectF _ElementoNaciente::cajaLocal() const { return QRectF(desfase_ + QPointF(kHolgura, kHolgura), caja_.size()); }

// Uses the same scale about the bottom right corner as `paintEvent`, and the two must stay alike
// so that the button answers where it is seen. At movement 0 a box of 200 by 60 reacts in its
// lower right 140 by 42. Presses outside are ignored and travel up to the layer, which closes the
// menu.
bool _ElementoNaciente::hitButton(const QPoint& pos) const {
    const QRectF c = cajaLocal();
    const double s = (0.7 + 0.3 * movimiento_) * escalaPropia();
    const QRectF escalada(c.right() - c.width() * s, c.bottom() - c.height() * s, c.width() * s, c.height() * s);
    return escalada.contains(pos);
}

void _ElementoNaciente::paintEvent(QPaintEvent*) {
    if (opacidad_ <= 0.0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Opacity is limited here but movement is not, so a movement of 1.1 draws the item at 1.03 of
    // its size.
    p.setOpacity(std::clamp(opacidad_, 0.0, 1.0));
    const QRectF c = cajaLocal();
    const double s = (0.7 + 0.3 * movimiento_) * escalaPropia();
    // Moves the origin to the bottom right corner, scales, and moves back, so the item grows out
    // of that corner.
    p.translate(c.bottomRight());
    p.scale(s, s);
    p.translate(-c.bottomRight());
    pintar(p, c);
}

// ---- _Pildora ----

_Pildora::_Pildora(const OpcionDelBotonMas& opcion, double ancho, Clock& reloj, QWidget* parent)
    : _ElementoNaciente(parent), opcion_(opcion), ancho_(ancho), presion_(90, 90, reloj) {
    setObjectName(opcion_.clave);
    setAccessibleName(opcion_.titulo + QStringLiteral(". ") + opcion_.subtitulo);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&presion_, &AnimacionDeAvance::avanzo, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { presion_.avanzar(); });
    connect(this, &QAbstractButton::released, this, [this] { presion_.retroceder(); });
}

// A pill held down shrinks to 0.96 once the press animation reaches 1; the factor applies to both
// drawing and hit testing.
double _Pildora::escalaPropia() const {
    return 1.0 - 0.04 * presion_.curvado(TramoDeCurva{kCurvaEstandar}, TramoDeCurva{kCurvaEstandar});
}

QSizeF _Pildora::tamano() const {
    // What the paddings and the badge leave for the text: a pill 300 wide has 300 - 16 - 40 - 12 -
    // 16 = 216. `pintar` lays out the same distances, so a change here has to be made there too.
    const double texto = ancho_ - 16 - 2 * kRadioDeInsignia - 12 - 16;
    const QFontMetricsF titulo(fuenteDe(this, 14, QFont::DemiBold));
    const QFontMetricsF sub(fuenteDe(this, 12, QFont::Normal));
    const QRectF dos = sub.boundingRect(QRectF(0, 0, std::max(1.0, texto), sub.lineSpacing() * 2), Qt::TextWordWrap,
                                        opcion_.subtitulo);
    // A long subtitle can wrap to more than two lines, so its height is capped at the two that
    // `pintar` draws.
    const double alto = titulo.height() + 2 + std::min(dos.height(), sub.lineSpacing() * 2);
    return {ancho_, std::max(kAltoMinimo, alto + 2 * kMargenDePildora)};
}

void _Pildora::pintar(QPainter& p, const QRectF& caja) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const double radio = caja.height() / 2;
    // Elevation: a shadow a little below the pill.
    p.setPen(Qt::NoPen);
    // Four faint layers from the largest to the smallest overlap near the pill, so the shadow is
    // darkest at its edge and fades outwards.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(caja.translated(0, 3).adjusted(-i, -i + 1, i, i), radio + i, radio + i);
    }
    p.setBrush(c.superficie);
    p.setPen(QPen(hasFocus() ? c.acento : c.divisor, hasFocus() ? 2 : 1));
    // Half a pixel inwards puts a line of width 1 on whole pixels.
    p.drawRoundedRect(caja.adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);

    const QRectF insignia(caja.left() + 16, caja.center().y() - kRadioDeInsignia, 2 * kRadioDeInsignia,
                          2 * kRadioDeInsignia);
    QColor fondo = c.acento;
    fondo.setAlphaF(0.16f);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(insignia);
    pintarIcono(p, opcion_.icono, insignia.adjusted(10, 10, -10, -10), c.acento);

    const double x = insignia.right() + 12;
    const double ancho = caja.right() - 16 - x;
    const QFont ft = fuenteDe(this, 14, QFont::DemiBold);
    const QFont fs = fuenteDe(this, 12, QFont::Normal);
    const QFontMetricsF mt(ft);
    const QFontMetricsF ms(fs);
    const double altoSub = std::min(
        ms.boundingRect(QRectF(0, 0, ancho, ms.lineSpacing() * 2), Qt::TextWordWrap, opcion_.subtitulo).height(),
        ms.lineSpacing() * 2);
    // Centres title and subtitle as one block, with the same height that `tamano` reckons with.
    double y = caja.center().y() - (mt.height() + 2 + altoSub) / 2;
    p.setFont(ft);
    p.setPen(c.texto);
    p.drawText(QRectF(x, y, ancho, mt.height()), Qt::AlignLeft | Qt::AlignVCenter,
               mt.elidedText(opcion_.titulo, Qt::ElideRight, ancho));
    y += mt.height() + 2;
    // The subtitle in at most two lines, the second cut with an ellipsis.
    p.setFont(fs);
    p.setPen(c.textoSecundario);
    QTextLayout capa(opcion_.subtitulo, fs);
    capa.beginLayout();
    QTextLine primera = capa.createLine();
    QString resto;
    if (primera.isValid()) {
        primera.setLineWidth(ancho);
        // Only the first line is laid out; all that follows becomes a single string, which can
        // then be elided as the second line.
        resto = opcion_.subtitulo.mid(primera.textStart() + primera.textLength()).trimmed();
    }
    capa.endLayout();
    const QString linea1 = primera.isValid()
                               ? opcion_.subtitulo.mid(primera.textStart(), primera.textLength()).trimmed()
                               : opcion_.subtitulo;
    p.drawText(QRectF(x, y, ancho, ms.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, linea1);
    if (!resto.isEmpty()) {
        p.drawText(QRectF(x, y + ms.lineSpacing(), ancho, ms.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   ms.elidedText(resto, Qt::ElideRight, ancho));
    }
}

// Return and Enter choose the option here; other keys go to the base class, where Space works as
// on any button.
void _Pildora::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    _ElementoNaciente::keyPressEvent(event);
}

// ---- _Rotulo ----

_Rotulo::_Rotulo(QString texto, QWidget* parent) : _ElementoNaciente(parent), texto_(std::move(texto)) {
    setObjectName(QStringLiteral("rotulo-del-menu"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(texto_);
    // The caption is no option: a press goes through it to the layer and closes the menu, and
    // without a focus policy the keyboard skips it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSizeF _Rotulo::tamano() const {
    const QFontMetricsF m(fuenteDe(this, 12, QFont::DemiBold));
    // Leaves 12 pixels at each side and 6 above and below: a text 80.3 wide gives 81 + 24 = 105.
    return {std::ceil(m.horizontalAdvance(texto_)) + 24, std::ceil(m.height()) + 12};
}

void _Rotulo::pintar(QPainter& p, const QRectF& caja) {
    const TolvanColors c = TolvanColorsX::colors(this);
    p.setBrush(c.superficieAlta);
    p.setPen(QPen(c.divisor, 1));
    const double radio = caja.height() / 2;
    p.drawRoundedRect(caja.adjusted(0.5, 0.5, -0.5, -0.5), radio, radio);
    p.setFont(fuenteDe(this, 12, QFont::DemiBold));
    p.setPen(c.textoSecundario);
    p.drawText(caja, Qt::AlignCenter, texto_);
}

// ---- _RutaDelMenu ----

_RutaDelMenu::_RutaDelMenu(BotonMasConOpciones& boton, const MenuDelBotonMas& menu, QPixmap foto, bool desenfocar)
    : QWidget(boton.window()), boton_(&boton) {
    setObjectName(QStringLiteral("ruta-del-menu"));
    // The veil covers the whole layer and paints every pixel of it, so the layer is opaque:
    // a frame of the menu repaints the layer's children only, never the widgets beneath it
    // (Qt skips the siblings under an opaque widget, not under an opaque grandchild).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    velo_ = new _Velo(this);
    velo_->setFoto(std::move(foto), desenfocar);
    connect(velo_, &_Velo::tocado, this, [this] { cerrar(); });

    columna_ = new QWidget(this);
    columna_->setObjectName(boton.claves_.menu);
    const double ancho = anchoDePildora(parentWidget()->width());
    int i = 0;
    for (const OpcionDelBotonMas& opcion : menu.opciones) {
        auto* pildora = new _Pildora(opcion, ancho, boton.reloj_, columna_);
        // Later items start lower, at 24, 40, 56 and so on, and the caption continues the series.
        pildora->setSubida(24 + 16 * i++);
        // The handler keeps its own copy, because `menu` is a reference that need not outlive the
        // constructor.
        const OpcionDelBotonMas elegida = opcion;
        connect(pildora, &QAbstractButton::clicked, this, [this, elegida] {
            if (boton_) boton_->_elegir(elegida);
        });
        elementos_.push_back(pildora);
    }
    if (menu.rotulo) {
        auto* rotulo = new _Rotulo(*menu.rotulo, columna_);
        rotulo->setSubida(24 + 16 * i);
        elementos_.push_back(rotulo);
    }

    copia_ = new _BotonCircular(boton.reloj_, this);
    copia_->setObjectName(boton.claves_.copia);
    copia_->setToolTip(QStringLiteral("Cerrar"));
    connect(copia_, &QAbstractButton::clicked, this, [this] {
        if (boton_) boton_->_tocar();
    });
    // The layer follows the window's size through this filter, since no layout manages it.
    parentWidget()->installEventFilter(this);
    // Needs the veil, the items and the copy in place, so it comes last.
    colocar();
}

void _RutaDelMenu::colocar() {
    QWidget* ventana = parentWidget();
    setGeometry(ventana->rect());
    velo_->setGeometry(rect());
    if (!boton_) return;
    const QRect lugar(boton_->mapTo(ventana, QPoint(0, 0)), boton_->size());
    copia_->setGeometry(lugar);
    // The circle is given in the button's coordinates and is moved to the window's, in which the
    // boxes are worked out.
    const QRectF circulo = boton_->circulo().translated(lugar.topLeft());
    std::vector<QSizeF> tamanos;
    for (const _ElementoNaciente* e : elementos_) tamanos.push_back(e->tamano());
    const std::vector<QRectF> cajas = colocarElementos(circulo, tamanos);
    QRectF todo;
    for (const QRectF& c : cajas) todo = todo.united(c);
    // With three items the extra room is 24 + 48 = 72 pixels, more than the largest rise, 24 + 32
    // = 56, so no item is clipped by `columna_` at its start.
    const int h = _ElementoNaciente::kHolgura;
    // Room below for the rise of the last item.
    const QRect zona = todo.adjusted(-h, -h, h, h + 24 + 16 * static_cast<double>(cajas.size())).toAlignedRect();
    columna_->setGeometry(zona);
    // The boxes are in window coordinates while the items are children of `columna_`, so its
    // corner is subtracted. Boxes and items are matched by index.
    for (std::size_t i = 0; i < cajas.size(); ++i) elementos_[i]->setCaja(cajas[i].translated(-zona.topLeft()));
    // The column's margins may reach over the copy of the button, which must stay on top to be
    // clickable.
    copia_->raise();
}

void _RutaDelMenu::avanzar(double velo, double giro, const std::vector<std::pair<double, double>>& elementos) {
    velo_->setValor(velo);
    copia_->setGiro(giro);
    // Each pair is movement and opacity; if the lists differ in length, the extra entries are left
    // alone.
    for (std::size_t i = 0; i < elementos_.size() && i < elementos.size(); ++i)
        elementos_[i]->setAvance(elementos[i].first, elementos[i].second);
}

void _RutaDelMenu::enfocar() {
    for (_ElementoNaciente* e : elementos_) {
        if (e->focusPolicy() != Qt::NoFocus) {
            e->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // Without a focusable option the layer takes the focus itself, so that Escape still arrives
    // here.
    setFocus(Qt::PopupFocusReason);
}

void _RutaDelMenu::cerrar() {
    if (boton_) boton_->_cerrar();
}

bool _RutaDelMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) colocar();
    // The event is only watched, not consumed, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void _RutaDelMenu::keyPressEvent(QKeyEvent* event) {
    // Keys that an option does not use climb through its parents to this handler. Escape counts
    // only without modifiers; the back key is the one Android sends.
    if ((event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) || event->key() == Qt::Key_Back) {
        cerrar();
        return;
    }
    QWidget::keyPressEvent(event);
}

void _RutaDelMenu::mousePressEvent(QMouseEvent* event) {
    // Between and around the options (their shadow, the gaps): the same as the veil.
    event->accept();
    // Other buttons are swallowed without closing, so that nothing under the menu reacts to them.
    if (event->button() == Qt::LeftButton) cerrar();
}

void _RutaDelMenu::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The mouse's back button acts on release, apart from the left button's press.
    if (event->button() == Qt::BackButton) cerrar();
}

bool _RutaDelMenu::focusNextPrevChild(bool next) {
    // The options and the copy of the button form one ring the focus does not leave.
    std::vector<QWidget*> anillo;
    for (_ElementoNaciente* e : elementos_)
        if (e->focusPolicy() != Qt::NoFocus) anillo.push_back(e);
    anillo.push_back(copia_);
    // The search uses the child that holds the focus within the layer; it may be none of the ring,
    // for instance when the layer itself has the focus.
    const auto actual = std::find(anillo.begin(), anillo.end(), focusWidget());
    std::size_t i = actual == anillo.end() ? 0 : static_cast<std::size_t>(actual - anillo.begin());
    const std::size_t n = anillo.size();
    // With three options and the copy, n is 4: forwards from 3 gives 0, and backwards from 0 gives
    // (0 + 4 - 1) % 4 = 3. Adding n first avoids going below zero in an unsigned type. From
    // outside the ring, both directions start at the first entry.
    i = actual == anillo.end() ? 0 : (next ? (i + 1) % n : (i + n - 1) % n);
    anillo[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True tells Qt that the focus has been dealt with, so it does not look for the next widget in
    // the window beneath.
    return true;
}

}  // namespace tolvan

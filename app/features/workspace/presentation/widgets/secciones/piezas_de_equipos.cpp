/*
 * Supplies the pieces the teams views are put together from: buttons, colour squares, rounded
 * plates, pills, headings, notices, my status and the team card. PlacaDeEquipos paints the ground
 * and border that the notices, the status button and the card stand on. The team card paints
 * nearly all its contents itself: the constructor gathers texts and avatar data, medidas()
 * measures them for a font, disposicion() places them for a width and paintEvent draws them. Only
 * avatars with a photo are child widgets, placed from that same layout.
 */
#include "features/workspace/presentation/widgets/secciones/piezas_de_equipos.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include "core/net/api_config.h"
#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QImage>
#include <QPushButton>
#include <QToolTip>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tolvan {

QPushButton* botonDeEquipos(const QString& texto, NombreDeIcono nombre, bool lleno, const QString& clave,
                            QWidget* parent) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* b = new QPushButton(icono(nombre, lleno ? RanuraDeColor::sobreAcento : RanuraDeColor::acento, parent), texto,
                              parent);
    b->setObjectName(clave);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    // The colours are written into the style sheet when the button is made, so a later change of
    // colours does not reach it by itself. The filled look marks focus with the text colour, since
    // an accent border would vanish on its accent ground.
    b->setStyleSheet(
        lleno ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 0 "
                               "16px; font-weight: 600; } QPushButton:disabled { background: %3; color: %4; }"
                               " QPushButton:focus { border: 2px solid %5; }")
                    .arg(c.acento.name(), c.sobreAcento.name(), c.superficieAlta.name(), c.textoSecundario.name(),
                         c.texto.name())
              : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: "
                               "12px; padding: 0 16px; font-weight: 600; } QPushButton:focus { border: 2px solid %1; }")
                    .arg(c.acento.name(), c.divisor.name()));
    return b;
}

CuadradoDeEquipo::CuadradoDeEquipo(const QString& color, int lado, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(lado, lado);
}

void CuadradoDeEquipo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The stored colour is resolved at each paint, so the square follows the colours in force at
    // that moment.
    pintarCuadradoDeEquipo(p, QRectF(rect()), colorDeEquipo(TolvanColorsX::colors(this), color_));
}

// Being a button by type, a plate that is not tappable must give up focus expressly; otherwise Tab
// could stop on a mere notice.
PlacaDeEquipos::PlacaDeEquipos(Forma forma, QWidget* parent) : QAbstractButton(parent), forma_(forma) {
    setAttribute(Qt::WA_NoSystemBackground);
    if (forma_.tocable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PlacaDeEquipos::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    QColor fondo = forma_.elevada ? c.superficieAlta : c.superficie;
    // Hover and focus raise a flat plate to the higher surface; an elevated one already has that
    // ground, so it stays as it is.
    if (forma_.tocable && (underMouse() || hasFocus()) && !forma_.elevada) fondo = c.superficieAlta;
    // Without a border the edge takes the ground's own colour, so the same drawing call leaves no
    // visible line. On such a plate focus shows through the ground alone.
    const QColor borde = !forma_.conBorde ? fondo : (forma_.destacada || hasFocus() ? c.acento : c.divisor);
    pintarPlacaRedondeada(p, rect(), borde, fondo, forma_.radio);
    if (forma_.destacada) {
        // Two pixels of accent for the chosen card.
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so the path lies 1 inside the edge to keep the
        // whole stroke within the widget. The radius shrinks by the same 1, which leaves the outer
        // curve at `forma_.radio`.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), forma_.radio - 1, forma_.radio - 1);
    }
}

// Small avatars get a thinner ring and gap, and 14 itself still counts as small. A radius of 18
// gives 2 × (18 + 2.5 + 2.5) = 46 pixels a side; one of 12 gives 2 × (12 + 1.5 + 2) = 31.
AnilloDeAvatar anilloDeEquipos(double radio) {
    if (radio > 14) return {2.5, 2.5};
    return {2, 1.5};
}

UserAvatar* _avatarConAro(const AvailabilityPerson& persona, const AvailabilityOption& estado, double radio,
                          QWidget* parent) {
    UserAvatar* avatar = avatarConAnillo(persona, estado, radio, anilloDeEquipos(radio), parent);
    avatar->setToolTip(persona.name + QStringLiteral(" · ") + estado.name);
    return avatar;
}

_Pastilla::_Pastilla(const QString& texto, bool destacada, QWidget* parent) : QLabel(texto, parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    QColor fondo = destacada ? c.acento : c.superficieAlta;
    if (destacada) fondo.setAlphaF(0.14f);
    // Written out as rgba because QColor::name() leaves the alpha out, and the highlighted ground
    // is the accent at 14 %. The text keeps the full accent.
    setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; border-radius: 9px;"
                                 " padding: 1px 8px; font-size: 10px; font-weight: 700; }")
                      .arg(fondo.red())
                      .arg(fondo.green())
                      .arg(fondo.blue())
                      .arg(fondo.alpha())
                      .arg((destacada ? c.acento : c.textoSecundario).name()));
    // Fixed both ways, so a layout neither stretches the pill nor cuts it below its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

_Seccion::_Seccion(const QString& titulo, std::optional<int> cantidad, bool conMargen, QWidget* parent)
    : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(conMargen ? 20 : 0, 20, conMargen ? 20 : 0, 8);
    h->setSpacing(8);
    auto* t = etiquetaDeSeccion(titulo, 15, QFont::Bold, c.texto, this);
    t->setObjectName(QStringLiteral("equipo-seccion-titulo"));
    h->addWidget(t);
    // No value means no number at all, while a count of zero is shown as "0".
    if (cantidad)
        h->addWidget(etiquetaDeSeccion(QString::number(*cantidad), 14, QFont::Normal, c.textoSecundario, this));
    h->addStretch(1);
}

_SinEquipos::_SinEquipos(bool esAdmin, QWidget* parent) : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(esAdmin ? QStringLiteral("equipo-sin-equipos-admin") : QStringLiteral("equipo-sin-equipos"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(16, 16, 16, 8);
    auto* placa = new PlacaDeEquipos({}, this);
    fuera->addWidget(placa);
    auto* v = new QVBoxLayout(placa);
    v->setContentsMargins(18, 16, 18, 16);
    v->setSpacing(8);
    auto* titulo = etiquetaDeSeccion(
        esAdmin ? QStringLiteral("Armá los equipos de tu organización") : QStringLiteral("Todavía no hay equipos"), 16,
        QFont::Bold, c.texto, placa);
    titulo->setWordWrap(true);
    v->addWidget(titulo);
    auto* texto =
        etiquetaDeSeccion(esAdmin ? QStringLiteral("Cada equipo nace con su grupo de chat y su tablero. Podés empezar "
                                                   "con uno y sumar el resto después.")
                                  : QStringLiteral("Cuando un admin cree los equipos de tu organización, los vas a "
                                                   "ver acá con su grupo y sus tareas. Mientras tanto, abajo ves a "
                                                   "las personas como siempre."),
                          14, QFont::Normal, c.textoSecundario, placa);
    texto->setWordWrap(true);
    v->addWidget(texto);
    // Everybody gets the title and the text; the button and its note are made for admins alone, so
    // nobody else can raise alAbrirPanel.
    if (!esAdmin) return;
    auto* panel = new QPushButton(icono("open_in_new", RanuraDeColor::sobreAcento, placa),
                                  QStringLiteral("Crear equipos en el panel"), placa);
    panel->setObjectName(QStringLiteral("equipo-abrir-panel"));
    panel->setMinimumHeight(44);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                        " padding: 0 16px; font-weight: 600; }"
                                        " QPushButton:focus { border: 2px solid %3; }")
                             .arg(c.acento.name(), c.sobreAcento.name(), c.texto.name()));
    connect(panel, &QPushButton::clicked, this, &_SinEquipos::alAbrirPanel);
    v->addWidget(panel, 0, Qt::AlignLeft);
    auto* nota = etiquetaDeSeccion(QStringLiteral("Abre el panel admin. Este aviso solo lo ven los admins."), 12,
                                   QFont::Normal, c.textoSecundario, placa);
    nota->setWordWrap(true);
    v->addWidget(nota);
}

_SinEquipoPropio::_SinEquipoPropio(QWidget* parent) : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(QStringLiteral("equipo-sin-equipo-propio"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(16, 8, 16, 0);
    PlacaDeEquipos::Forma forma;
    forma.elevada = true;
    forma.conBorde = false;
    auto* placa = new PlacaDeEquipos(forma, this);
    fuera->addWidget(placa);
    auto* v = new QVBoxLayout(placa);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(4);
    v->addWidget(etiquetaDeSeccion(QStringLiteral("Todavía no estás en un equipo"), 14, QFont::Bold, c.texto, placa));
    auto* texto =
        etiquetaDeSeccion(QStringLiteral("Un admin te suma desde el panel. Mientras tanto podés ver los equipos y a su "
                                         "gente."),
                          13, QFont::Normal, c.textoSecundario, placa);
    texto->setWordWrap(true);
    v->addWidget(texto);
}

// The whole plate is one button, although it is built from labels and an avatar. The accessible
// name joins their meaning into one sentence, such as "Mi estado: Ocupada. Cambiar".
_MiEstado::_MiEstado(const AvailabilityPerson& yo, const AvailabilityOption& estado, QWidget* parent)
    : PlacaDeEquipos({.conBorde = false, .tocable = true}, parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(QStringLiteral("equipo-mi-estado"));
    setAccessibleName(QStringLiteral("Mi estado: ") + estado.name + QStringLiteral(". Cambiar"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 10, 16, 10);
    h->setSpacing(12);
    h->addWidget(_avatarConAro(yo, estado, 18, this));
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(etiquetaDeSeccion(QStringLiteral("Mi estado"), 15, QFont::Bold, c.texto, this));
    v->addWidget(etiquetaDeSeccion(estado.name, 13, QFont::Normal, c.textoSecundario, this));
    h->addLayout(v, 1);
    h->addWidget(etiquetaDeSeccion(QStringLiteral("Cambiar"), 14, QFont::DemiBold, c.acento, this));
    // Presses on the avatar or a label must reach the plate, or only the gaps between them would
    // react. It runs last because it covers just the children that exist by now.
    for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Gives nullptr while the controller has no person for me, so the caller has to check before
// adding it to a layout. The piece shows the status as it is at this moment.
_MiEstado* _MiEstado::de(const MobileWorkspaceController& controller, QWidget* parent) {
    const std::optional<AvailabilityPerson> yo = controller.me();
    if (!yo) return nullptr;
    return new _MiEstado(*yo, controller.shown(*yo), parent);
}

namespace {

// The card's lines, as its layout of labels placed them: 14 at the sides, 12 above and below,
// 8 between lines; 8 between the pieces of the first line and 4 between those of the second.
constexpr int kLadoDeTarjeta = 14;
constexpr int kArribaDeTarjeta = 12;
constexpr int kEntreLineas = 8;
constexpr int kEntrePrimera = 8;
constexpr int kEntreSegunda = 4;
// Added on top of `kEntreSegunda`: the count starts 8 after the last avatar or "+N", but only 4
// from the left edge of the contents when neither is there.
constexpr int kAntesDelConteo = 4;
constexpr int kLadoDelCuadrado = 12;
// The radius of the picture alone; the ring and the gap come on top of it.
constexpr double kRadioDeAvatar = 12;
// Measuring and drawing share these flags, so a measured box matches what is painted.
constexpr int kAlineacion = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs;

// Keeps the card's family and changes only size and weight, which is why the card's font key is
// enough to tell when measures are old.
QFont fuenteDe(const QFont& base, int px, QFont::Weight peso) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(peso);
    return f;
}
QFont fuenteDelNombre(const QFont& base) { return fuenteDe(base, 15, QFont::Bold); }
QFont fuenteDelMas(const QFont& base) { return fuenteDe(base, 12, QFont::DemiBold); }
QFont fuenteDelTexto(const QFont& base) { return fuenteDe(base, 13, QFont::Normal); }

// A one-line label's size: its text's box, as a label measures it.
QSize tamanoDeTexto(const QFont& fuente, const QString& texto) {
    // The large box only gives room. Without a wrapping flag the text breaks at nothing but its
    // own line breaks, so this is its natural width, not one fitted to the card.
    return QFontMetrics(fuente).boundingRect(0, 0, 2000, 2000, kAlineacion, texto).size();
}

// A pill as its label draws it (the style sheet's rounded ground and padding), painted once
// per text and look and copied.
const QImage& pinturaDePastilla(const QString& texto, bool destacada, const QWidget* en) {
    const TolvanColors c = TolvanColorsX::colors(en);
    const qreal dpr = en->devicePixelRatioF();
    using Clave = std::tuple<QString, bool, QRgb, QRgb, QRgb, QString, qreal>;
    // Shared by all the cards. The key holds what changes the picture: text, look, three colours,
    // font and pixel ratio, so another theme or screen simply misses and paints anew. There is no
    // lock: it belongs to the interface thread, like the widgets it paints.
    static std::map<Clave, QImage> hechas;
    const Clave clave{texto,           destacada,         c.acento.rgba(), c.superficieAlta.rgba(), c.textoSecundario.rgba(),
                      en->font().key(), dpr};
    if (const auto it = hechas.find(clave); it != hechas.end()) return it->second;
    constexpr size_t kGuardadas = 32;
    // With 32 pictures kept, the next new one empties the map first. That ends references returned
    // earlier, so a caller must finish with one picture before asking for another.
    if (hechas.size() >= kGuardadas) hechas.clear();
    // Made apart from the card, with its colours and font: painting a child would lay the
    // card out again from inside its own layout.
    QWidget aparte;
    // Set before the pill is made, because the pill's constructor reads the colours through its
    // parent and writes them into its style sheet.
    aparte.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(c));
    aparte.setFont(en->font());
    _Pastilla pastilla(texto, destacada, &aparte);
    // The pill is never shown, so its style has to be applied by hand; otherwise the size hint
    // could lack the sheet's padding and font.
    pastilla.ensurePolished();
    pastilla.resize(pastilla.sizeHint());
    // The image is made in device pixels: a pill of 60 × 16 at a ratio of 1.5 needs 90 × 24.
    QImage pintura((QSizeF(pastilla.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    pintura.setDevicePixelRatio(dpr);
    pintura.fill(Qt::transparent);
    // DrawChildren without the window background leaves the corners outside the rounded ground
    // transparent.
    pastilla.render(&pintura, QPoint(), QRegion(), QWidget::DrawChildren);
    return hechas.emplace(clave, std::move(pintura)).first->second;
}

// `caja` centred on the line from `y`, `alto` high, as a layout centres a fixed widget.
QRect centrada(int x, int y, int alto, QSize caja) {
    return {x, y + (alto - caja.height()) / 2, caja.width(), caja.height()};
}

}  // namespace

// Copies what the card shows into `contenido_`, so painting and measuring never go back to the
// controller. The selected card differs only in its plate: elevated ground and accent border.
_TarjetaEquipo::_TarjetaEquipo(const Equipo& equipo, const MobileWorkspaceController& controller, bool seleccionada,
                               QWidget* parent)
    : PlacaDeEquipos({.elevada = seleccionada, .destacada = seleccionada, .tocable = true}, parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(QStringLiteral("equipo-tarjeta-") + equipo.id);
    const std::vector<_Integrante> gente = _personasDe(controller.people(), equipo);
    const std::optional<AvailabilityPerson> yo = controller.me();
    contenido_.color = equipo.color;
    contenido_.nombre = equipo.nombre;
    contenido_.informacion = informacionDeTarjeta(equipo, yo ? std::optional(yo->userId) : std::nullopt);
    contenido_.conteo = conteoDeTarjeta(equipo, gente);
    contenido_.mas = masDeTarjeta(gente);
    if (equipo.soyMiembro) contenido_.pastillas.emplace_back(QStringLiteral("TU EQUIPO"), true);
    if (equipo.reservado && equipo.soyMiembro) contenido_.pastillas.emplace_back(QStringLiteral("RESERVADO"), false);
    int mostrados = 0;
    for (const _Integrante& i : gente) {
        if (mostrados >= kAvataresDeTarjeta) break;
        // Counted before the check for a person: a member without one uses up a place though no
        // avatar is drawn, so a card may show fewer avatars than the limit even when more members
        // follow.
        ++mostrados;
        if (!i.persona) continue;
        const AvailabilityOption estado = controller.shown(*i.persona);
        contenido_.avatares.push_back(
            {datosConAnillo(*i.persona, estado, kRadioDeAvatar, anilloDeEquipos(kRadioDeAvatar), c),
             i.persona->name + QStringLiteral(" · ") + estado.name});
    }
    // The texts are painted, not held in labels, so assistive technology learns of them through
    // this name alone: name, count and, if there is any, the information.
    QStringList rotulo{contenido_.nombre, contenido_.conteo};
    if (!contenido_.informacion.isEmpty()) rotulo << contenido_.informacion;
    setAccessibleName(rotulo.join(QStringLiteral(", ")));
    // A photo arrives later and is the avatar's own business.
    for (size_t i = 0; i < contenido_.avatares.size(); ++i) {
        const DatosDeAvatar& datos = contenido_.avatares[i].datos;
        // An avatar without a photo gets no widget; paintEvent draws its initial. Both places must
        // test the same condition, or an avatar would appear twice or not at all.
        if (!datos.imageUrl || datos.imageUrl->isEmpty()) continue;
        auto* avatar = new UserAvatar(datos, this);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The index ties the widget to its entry in `contenido_.avatares` and to the rectangle of
        // the same index in the layout, so these lists have to keep one order.
        fotos_.emplace_back(i, avatar);
    }
    colocarFotos();
}

_TarjetaEquipo::~_TarjetaEquipo() = default;

// Measures again only when the font's key changes. The layout rests on these sizes, so it is
// dropped with them.
const _TarjetaEquipo::Medidas& _TarjetaEquipo::medidas() const {
    const QFont base = font();
    const QString clave = base.key();
    if (!medidas_ || medidas_->fuente != clave) {
        Medidas m;
        m.fuente = clave;
        m.nombre = tamanoDeTexto(fuenteDelNombre(base), contenido_.nombre);
        if (!contenido_.mas.isEmpty()) m.mas = tamanoDeTexto(fuenteDelMas(base), contenido_.mas);
        m.conteo = tamanoDeTexto(fuenteDelTexto(base), contenido_.conteo);
        if (!contenido_.informacion.isEmpty())
            m.informacion = tamanoDeTexto(fuenteDelTexto(base), contenido_.informacion);
        medidas_ = std::move(m);
        disposicion_.reset();
    }
    return *medidas_;
}

const _TarjetaEquipo::Disposicion& _TarjetaEquipo::disposicionActual() const {
    medidas();  // a new font drops the layout
    // One layout is kept, for the current width. The returned reference holds until the width or
    // the font changes.
    if (!disposicion_ || disposicion_->first != width()) disposicion_.emplace(width(), disposicion(width()));
    return disposicion_->second;
}

// Works out the layout for any width and does not keep it, so sizeHint() can ask for a width the
// card does not have. Widths are shared out from the right edge inwards; heights come from the
// texts, pills and avatars alone.
_TarjetaEquipo::Disposicion _TarjetaEquipo::disposicion(int ancho) const {
    const Medidas& m = medidas();
    Disposicion d;
    const int izquierda = kLadoDeTarjeta;
    const int derecha = ancho - kLadoDeTarjeta;

    // First line: the square, the name taking what is left, the pills at its end.
    const QSize nombre = m.nombre;
    std::vector<QSize> pastillas;
    int alto1 = std::max(kLadoDelCuadrado, nombre.height());
    int anchoDePastillas = 0;
    for (const auto& [texto, destacada] : contenido_.pastillas) {
        const QImage& pintura = pinturaDePastilla(texto, destacada, this);
        // Back from device pixels to the card's units: 90 × 24 at a ratio of 1.5 is 60 × 16.
        const QSize tamano = (QSizeF(pintura.size()) / pintura.devicePixelRatio()).toSize();
        pastillas.push_back(tamano);
        alto1 = std::max(alto1, tamano.height());
        anchoDePastillas += kEntrePrimera + tamano.width();
    }
    int y = kArribaDeTarjeta;
    d.cuadrado = centrada(izquierda, y, alto1, {kLadoDelCuadrado, kLadoDelCuadrado});
    const int xNombre = izquierda + kLadoDelCuadrado + kEntrePrimera;
    // On a card 300 wide with one pill of 70, the name starts at 14 + 12 + 8 = 34 and gets 286 −
    // 34 − 78 = 174. When room runs out the name shrinks, down to 0, while the pills keep their
    // width.
    d.nombre = QRect(xNombre, y, std::max(0, derecha - xNombre - anchoDePastillas), alto1);
    // right() is the last pixel inside, hence the 1. In the same example x is 208, the pill starts
    // at 216 and ends at 286, the inner right edge.
    int x = d.nombre.right() + 1;
    for (const QSize& tamano : pastillas) {
        x += kEntrePrimera;
        d.pastillas.push_back(centrada(x, y, alto1, tamano));
        x += tamano.width();
    }
    y += alto1 + kEntreLineas;

    // Second line: the avatars, "+N", then the count taking the rest.
    const int ladoDeAvatar = static_cast<int>(
        std::lround(2 * (kRadioDeAvatar + anilloDeEquipos(kRadioDeAvatar).espacio + anilloDeEquipos(kRadioDeAvatar).ancho)));
    const QSize mas = m.mas;
    const QSize conteo = m.conteo;
    int alto2 = std::max(mas.height(), conteo.height());
    // Avatars with their ring are 31 a side, so a line that has any is at least that high.
    if (!contenido_.avatares.empty()) alto2 = std::max(alto2, ladoDeAvatar);
    x = izquierda;
    // Tells whether a piece already stands on the line, so gaps go between pieces and never before
    // the first. Three avatars start at 14, 49 and 84; a "+N" 16 wide follows at 119, and the
    // count at 135 + 4 + 4 = 143.
    bool algo = false;
    for (size_t i = 0; i < contenido_.avatares.size(); ++i) {
        if (algo) x += kEntreSegunda;
        d.avatares.push_back(centrada(x, y, alto2, {ladoDeAvatar, ladoDeAvatar}));
        x += ladoDeAvatar;
        algo = true;
    }
    if (!contenido_.mas.isEmpty()) {
        if (algo) x += kEntreSegunda;
        d.mas = QRect(x, y, mas.width(), alto2);
        x += mas.width();
        algo = true;
    }
    if (algo) x += kEntreSegunda;
    x += kAntesDelConteo;
    d.conteo = QRect(x, y, std::max(0, derecha - x), alto2);
    y += alto2;

    // Third line, when there is something to say.
    if (!contenido_.informacion.isEmpty()) {
        y += kEntreLineas;
        const int alto3 = m.informacion.height();
        d.informacion = QRect(izquierda, y, std::max(0, derecha - izquierda), alto3);
        y += alto3;
    }
    // The bottom margin equals the top one. Lines of 18, 31 and 16 give 12 + 18 + 8 + 31 + 8 + 16
    // + 12 = 105; without the third line and its gap it is 81.
    d.alto = y + kArribaDeTarjeta;
    return d;
}

QSize _TarjetaEquipo::sizeHint() const {
    // Room for the square and the whole name, without the pills: 48 plus the name's width. The
    // height does not depend on the width, so it also holds for whatever width the card finally
    // gets.
    const int ancho = 2 * kLadoDeTarjeta + kLadoDelCuadrado + kEntrePrimera + medidas().nombre.width();
    return {ancho, disposicion(ancho).alto};
}

// A layout may squeeze the card to any width, where the texts are cut with an ellipsis, but not
// below the height of its lines.
QSize _TarjetaEquipo::minimumSizeHint() const { return {0, sizeHint().height()}; }

void _TarjetaEquipo::colocarFotos() {
    if (fotos_.empty()) return;
    const Disposicion& d = disposicionActual();
    // Photos take their rectangles from the layout that paintEvent uses, so they line up with the
    // painted initials.
    for (const auto& [i, avatar] : fotos_) avatar->setGeometry(d.avatares[i]);
}

void _TarjetaEquipo::resizeEvent(QResizeEvent* event) {
    PlacaDeEquipos::resizeEvent(event);
    colocarFotos();
}

void _TarjetaEquipo::paintEvent(QPaintEvent* event) {
    // The plate goes first, because its ground would cover anything painted before it.
    PlacaDeEquipos::paintEvent(event);
    const TolvanColors c = TolvanColorsX::colors(this);
    const Disposicion& d = disposicionActual();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pintarCuadradoDeEquipo(p, QRectF(d.cuadrado), colorDeEquipo(c, contenido_.color));
    const QFont base = font();
    // disposicionActual() has just brought the measures up to date for this font, so this call
    // resets nothing and `d` stays valid.
    const Medidas& m = medidas();
    // Takes the width measured earlier, so a repaint does not measure each text again. An empty
    // box, such as a name left without room, paints nothing.
    const auto texto = [&p](const QRect& caja, const QFont& fuente, const QColor& color, const QString& t,
                            QSize medido) {
        if (caja.isEmpty() || t.isEmpty()) return;
        p.setFont(fuente);
        p.setPen(color);
        // Cut with an ellipsis only what does not fit.
        p.drawText(caja, kAlineacion,
                   medido.width() <= caja.width() ? t
                                                  : QFontMetrics(fuente).elidedText(t, Qt::ElideRight, caja.width()));
    };
    texto(d.nombre, fuenteDelNombre(base), c.texto, contenido_.nombre, m.nombre);
    for (size_t i = 0; i < d.pastillas.size(); ++i) {
        const auto& [t, destacada] = contenido_.pastillas[i];
        // The picture carries its pixel ratio, so drawing it at a point gives it the size the
        // layout reserved.
        p.drawImage(d.pastillas[i].topLeft(), pinturaDePastilla(t, destacada, this));
    }
    const UserAvatar::Contexto ctx = UserAvatar::Contexto::de(this);
    for (size_t i = 0; i < contenido_.avatares.size(); ++i) {
        const DatosDeAvatar& datos = contenido_.avatares[i].datos;
        const bool conFoto = datos.imageUrl && !datos.imageUrl->isEmpty();
        // Avatars with a photo are left to their child widgets, which lie above what the card
        // paints.
        if (!conFoto) p.drawImage(d.avatares[i].topLeft(), UserAvatar::imagenDeRespaldo(datos, ctx));
    }
    texto(d.mas, fuenteDelMas(base), c.textoSecundario, contenido_.mas, m.mas);
    texto(d.conteo, fuenteDelTexto(base), c.textoSecundario, contenido_.conteo, m.conteo);
    texto(d.informacion, fuenteDelTexto(base), c.textoSecundario, contenido_.informacion, m.informacion);
}

bool _TarjetaEquipo::event(QEvent* event) {
    // Painted avatars have no widget to hold a tooltip, and photo widgets let the mouse through,
    // so the card finds the avatar under the pointer itself. Passing its rectangle makes Qt hide
    // the tip once the pointer leaves it.
    if (event->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(event);
        const Disposicion& d = disposicionActual();
        for (size_t i = 0; i < d.avatares.size(); ++i) {
            if (!d.avatares[i].contains(ayuda->pos())) continue;
            QToolTip::showText(ayuda->globalPos(), contenido_.avatares[i].ayuda, this, d.avatares[i]);
            return true;
        }
        // Between avatars an earlier tip is taken away and the event is left unaccepted.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Another font changes the height, so the layout around the card is told to ask for its size
    // hint again. The photos are moved here too, since the card's size may stay the same and no
    // resize would then place them.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        colocarFotos();
    }
    return PlacaDeEquipos::event(event);
}

}  // namespace tolvan

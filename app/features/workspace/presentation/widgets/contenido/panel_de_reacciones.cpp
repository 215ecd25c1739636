/*
 * Shows who reacted to a message, in a panel that is thrown away and built again on each change.
 * The live value's `cambiado` signal and a tap on a filter chip both end in `reconstruir`, which
 * empties the column and fills it from the current value, so no widget is ever updated in place.
 * Only the chosen filter and the closing flag outlast a rebuild. Taps on the add chip or on my own
 * row leave as the signals `sumar` and `quitar`; the panel itself changes no reaction.
 * `mostrarPanelDeReacciones` wraps the panel in a height-capped area and opens it in a modal
 * layer.
 */
#include "features/workspace/presentation/widgets/contenido/panel_de_reacciones.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_reacciones.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// The returned function may outlive the controller: the `QPointer` turns null when the controller
// is destroyed, and the call then gives no value. The ids are captured by copy for the same
// reason.
std::function<std::optional<ReaccionesDeMensaje>()> buscarReacciones(const WorkspaceController& controlador,
                                                                     QString chatId, QString messageId) {
    QPointer<const WorkspaceController> c(&controlador);
    return [c, chatId, messageId]() -> std::optional<ReaccionesDeMensaje> {
        if (!c) return std::nullopt;
        return reaccionesDelMensaje(*c, chatId, messageId);
    };
}

// ---- Wrapping row ----

void FilaQueSeParte::agregar(QWidget* w) {
    // The parent comes before `show()`: a widget shown without one would open as a window of its
    // own, and changing the parent hides the widget again.
    w->setParent(this);
    hijos_.append(w);
    w->show();
    updateGeometry();
}

// One walk both measures and places, so the height reported to the layout can't disagree with the
// real positions; with `mover` false nothing moves. In a width of 200, chips of 60 × 44 start at x
// = 0, 68 and 136; a fourth would start at 204, so it wraps to y = 52 and the result is 96.
// Without children it is 0.
int FilaQueSeParte::colocar(int ancho, bool mover) const {
    int x = 0;
    int y = 0;
    int altoDeLinea = 0;
    for (QWidget* w : hijos_) {
        const QSize s = w->sizeHint();
        // A child wider than the whole row stays where it is when it is first on its line; without
        // `x > 0` it would leave an empty line above it.
        if (x > 0 && x + s.width() > ancho) {
            x = 0;
            y += altoDeLinea + 8;
            altoDeLinea = 0;
        }
        if (mover) w->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + 8;
        altoDeLinea = std::max(altoDeLinea, s.height());
    }
    return y + altoDeLinea;
}

int FilaQueSeParte::heightForWidth(int ancho) const { return colocar(ancho, false); }

QSize FilaQueSeParte::sizeHint() const {
    // The height of the hint depends on a width, and 328 serves when there is none yet: the 360 px
    // layer less the 16 px margins on both sides of the chips.
    const int ancho = width() > 0 ? width() : 328;
    return {ancho, colocar(ancho, false)};
}

// The children are in no Qt layout, and this is the one place that moves them; `agregar` just asks
// for new geometry.
void FilaQueSeParte::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    colocar(width(), true);
}

// ---- Chip ----

ChipDeReaccion::ChipDeReaccion(const QString& texto, std::optional<QString> cantidad, bool esEmoji, bool seleccionado,
                               QWidget* parent)
    : QAbstractButton(parent),
      texto_(texto),
      cantidad_(std::move(cantidad)),
      esEmoji_(esEmoji),
      seleccionado_(seleccionado) {
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and by click whatever the style's default; `paintEvent` marks it with a
    // thicker accent outline.
    setFocusPolicy(Qt::StrongFocus);
}

// Adds 12 px of padding at each side to the content, measured with the same fonts as in
// `paintEvent`; change them together or the text no longer fits. An emoji 22 px wide with a count
// of 9 px gives 24 + 22 + 6 + 9 = 61. The chip without text needs 24 + 20 = 44 for its icon and is
// raised to 60.
QSize ChipDeReaccion::sizeHint() const {
    double w = 24;
    if (!texto_.isEmpty()) {
        w += anchoConEmojis(texto_, fuenteDe(font(), esEmoji_ ? 18 : 14, esEmoji_ ? 400 : 600));
        if (cantidad_) w += 6 + QFontMetricsF(fuenteDe(font(), 14, 600)).horizontalAdvance(*cantidad_);
    } else {
        w += 20;
    }
    return {std::max(60, static_cast<int>(std::ceil(w))), 44};
}

void ChipDeReaccion::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor relleno = c.superficieAlta;
    QColor borde = c.divisor;
    if (seleccionado_) {
        // Mixes 16 % accent into the fill channel by channel: an accent channel of 1.0 over 0.5
        // gives 0.16 + 0.42 = 0.58. The result is opaque, so the border can be picked against the
        // colour that is really shown.
        QColor tono = c.acento;
        const double a = 0.16;
        relleno = QColor::fromRgbF(static_cast<float>(tono.redF() * a + relleno.redF() * (1 - a)),
                                   static_cast<float>(tono.greenF() * a + relleno.greenF() * (1 - a)),
                                   static_cast<float>(tono.blueF() * a + relleno.blueF() * (1 - a)));
        borde = c.legible(c.acento, relleno);
    }
    // The pen straddles the outline, so half a pixel of inset keeps a 1 px border inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? c.acento : borde, hasFocus() ? 2 : 1));
    p.setBrush(relleno);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // An empty text marks the chip that adds a reaction: it gets the icon and no count.
    if (texto_.isEmpty()) {
        pintarIconoDeContenido(p, IconoDeContenido::sumarReaccion, QRectF(r.center() - QPointF(10, 10), QSizeF(20, 20)),
                               c.textoSecundario);
        return;
    }
    const QFont ft = fuenteDe(font(), esEmoji_ ? 18 : 14, esEmoji_ ? 400 : 600);
    const QFont fc = fuenteDe(font(), 14, 600);
    const double wt = anchoConEmojis(texto_, ft);
    const double wc = cantidad_ ? 6 + QFontMetricsF(fc).horizontalAdvance(*cantidad_) : 0;
    // Text and count are centred as one block, and `wc` already holds the 6 px gap. In the 61 px
    // chip with 22 and 9 px of content, x is 30.5 − 18.5 = 12 and the count starts at 40, which
    // leaves 12 px at both ends.
    double x = r.center().x() - (wt + wc) / 2;
    p.setFont(ft);
    p.setPen(c.texto);
    pintarConEmojis(p, QRectF(x, r.top(), wt + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, texto_);
    if (cantidad_) {
        p.setFont(fc);
        p.setPen(seleccionado_ ? c.texto : c.textoSecundario);
        p.drawText(QRectF(x + wt + 6, r.top(), wc, r.height()), Qt::AlignLeft | Qt::AlignVCenter, *cantidad_);
    }
}

// ---- Panel ----

namespace {

// The content of a person's row: face, shown name, "Tocá para quitar" when tappable, emoji.
void llenarFilaDePersona(QWidget* fila, const PersonaQueReacciono& persona, bool tocable) {
    // The colours come from the parent, so the row must have one before this call; `FilaQueQuita`
    // calls it from its constructor, when the row itself is still being built.
    const TolvanColors c = TolvanColorsX::colors(fila->parentWidget());
    fila->setObjectName(ReglasDeReacciones::claveDePersona(persona));
    fila->setAccessibleName(ReglasDeReacciones::etiquetaDePersona(persona));
    fila->setMinimumHeight(56);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(16, 6, 16, 6);
    h->setSpacing(12);
    const QString nombre = ReglasDeReacciones::nombreMostrado(persona);
    DatosDeAvatar datos;
    datos.radius = 18;
    datos.imageUrl = ApiConfig::mediaUrl(persona.avatarUrl);
    auto* cara = UserAvatar::fromName(persona.name.isEmpty() ? nombre : persona.name, datos, fila);
    // The face and the labels let the mouse through, so that hover and clicks belong to the row,
    // which is the button when it is a `FilaQueQuita`.
    cara->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(cara);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    auto* n = etiquetaDeDetalle(nombre, 14, 400,
                                ReglasDeReacciones::nombreConocido(persona) ? c.texto : c.textoSecundario, fila);
    n->setObjectName(QStringLiteral("reaccion-nombre"));
    n->setAttribute(Qt::WA_TransparentForMouseEvents);
    textos->addWidget(n);
    if (tocable) {
        auto* quitar = etiquetaDeDetalle(QStringLiteral("Tocá para quitar"), 12.5, 400, c.textoSecundario, fila);
        quitar->setAttribute(Qt::WA_TransparentForMouseEvents);
        textos->addWidget(quitar);
    }
    // The stretch gives the names all the spare width and so pushes the emoji to the right end.
    h->addLayout(textos, 1);
    auto* emoji = etiquetaDeDetalle(persona.emoji, 22, 400, c.texto, fila);
    emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The person's reaction is content, not an icon.
    emoji->setProperty("simbolosDeContenido", true);
    h->addWidget(emoji);
}

// My own row when I may react: a button that removes my reaction.
class FilaQueQuita : public QAbstractButton {
public:
    FilaQueQuita(const PersonaQueReacciono& persona, QWidget* parent) : QAbstractButton(parent) {
        llenarFilaDePersona(this, persona, true);
        setAccessibleDescription(QStringLiteral("quitar mi reacción"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The child widgets draw the content, so this adds just a background under them, and nothing
    // at all while the row is neither hovered nor focused.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !hasFocus()) return;
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).superficieAlta);
    }
};

}  // namespace

// `enVivo` must not be null. As a child it is destroyed with the panel. The first build happens
// here, before the panel is in any layer, so an already empty value schedules its closing from the
// constructor.
PanelDeReacciones::PanelDeReacciones(ReaccionesEnVivo* enVivo, bool puedeReaccionar, QWidget* parent)
    : QWidget(parent), enVivo_(enVivo), puedeReaccionar_(puedeReaccionar), columna_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("panel-de-reacciones"));
    enVivo_->setParent(this);
    columna_->setContentsMargins(0, 0, 0, 12);
    columna_->setSpacing(0);
    connect(enVivo_, &AvisoEnVivo::cambiado, this, &PanelDeReacciones::reconstruir);
    reconstruir();
}

// The flag is never reset, so repeated empty values schedule a single close. Once scheduled, the
// close goes ahead even if a reaction comes back in the meantime.
void PanelDeReacciones::_cerrarSolo() {
    if (cerrando_) return;
    cerrando_ = true;
    // After this turn: the notification being handled may still be running.
    QTimer::singleShot(0, this, [yo = QPointer<PanelDeReacciones>(this)] {
        // The layer is looked up when the timer fires, not when it is set: during the
        // constructor's build the panel has no layer to find.
        if (!yo) return;
        if (auto* capa = CapaModal::de(yo)) capa->cerrar();
    });
}

// Builds the whole panel from the live value: title, chips, rows and the unnamed line.
void PanelDeReacciones::reconstruir() {
    // The chip whose click led here is among the widgets removed. It survives until its signal has
    // returned because `vaciarColumna` defers the deletion.
    vaciarColumna(columna_);
    const auto& valor = enVivo_->valor();
    // No value and a value without reactions are treated alike; a blank 40 px strip keeps some
    // height until the layer closes.
    if (!valor || !valor->isNotEmpty()) {
        _cerrarSolo();
        auto* vacio = new QWidget(this);
        vacio->setFixedHeight(40);
        columna_->addWidget(vacio);
        return;
    }
    const ReaccionesDeMensaje& r = *valor;
    const TolvanColors c = TolvanColorsX::colors(this);
    // `efectivo`, not `filtro_`, decides the selected chip, the rows and the unnamed line, so the
    // three agree. The stored choice is left as it is, and no value means everything is shown.
    const auto efectivo = ReglasDeReacciones::filtroEfectivo(r, filtro_);
    auto* titulo = etiquetaDeDetalle(r.titulo(), 17, 700, c.texto, this);
    titulo->setObjectName(QStringLiteral("reacciones-titulo"));
    titulo->setContentsMargins(16, 16, 16, 12);
    columna_->addWidget(titulo);

    auto* chips = new FilaQueSeParte(this);
    chips->setContentsMargins(0, 0, 0, 0);
    if (puedeReaccionar_) {
        auto* sumar = new ChipDeReaccion(QString(), std::nullopt, false, false);
        sumar->setObjectName(QStringLiteral("sumar-reaccion"));
        sumar->setAccessibleName(ReglasDeReacciones::textoDeSumar(r));
        sumar->setToolTip(ReglasDeReacciones::textoDeSumar(r));
        // `this->` is needed because the local variable `sumar` hides the signal of the same name.
        connect(sumar, &QAbstractButton::clicked, this, [this] { Q_EMIT this->sumar(); });
        chips->agregar(sumar);
    }
    auto* todas = new ChipDeReaccion(QStringLiteral("Todas"), QString::number(r.total()), false, !efectivo);
    todas->setObjectName(QStringLiteral("filtro-reaccion-todas"));
    todas->setAccessibleName(ReglasDeReacciones::etiquetaDeTodas(r));
    connect(todas, &QAbstractButton::clicked, this, [this] {
        filtro_.reset();
        reconstruir();
    });
    chips->agregar(todas);
    for (const GrupoDeReaccion& g : r.grupos()) {
        // An empty optional equals no emoji, so without a filter "Todas" is the one selected chip.
        auto* chip = new ChipDeReaccion(g.emoji, QString::number(g.count), true, efectivo == g.emoji);
        chip->setObjectName(QStringLiteral("filtro-reaccion-") + g.emoji);
        chip->setAccessibleName(ReglasDeReacciones::etiquetaDeGrupo(g));
        // The click comes after this loop has ended, so the handler keeps its own copy of the
        // emoji instead of a reference to the group.
        const QString emoji = g.emoji;
        connect(chip, &QAbstractButton::clicked, this, [this, emoji] {
            // The choice is stored before the rebuild, which reads it, and it also holds for later
            // rebuilds caused by live changes.
            filtro_ = emoji;
            reconstruir();
        });
        chips->agregar(chip);
    }
    // With a widget as frame, `vaciarColumna` frees the row and its chips together with it.
    auto* marcoChips = new QWidget(this);
    auto* h = new QHBoxLayout(marcoChips);
    h->setContentsMargins(16, 0, 16, 0);
    h->addWidget(chips);
    columna_->addWidget(marcoChips);
    columna_->addSpacing(8);

    const auto personas = r.personas(efectivo);
    for (const PersonaQueReacciono& persona : personas) {
        // Both conditions are needed: without the right to react, my row is a plain widget like
        // the others. A tap just emits the emoji; the row goes away when the live value changes.
        if (persona.esMio && puedeReaccionar_) {
            auto* fila = new FilaQueQuita(persona, this);
            const QString emoji = persona.emoji;
            connect(fila, &QAbstractButton::clicked, this, [this, emoji] { Q_EMIT quitar(emoji); });
            columna_->addWidget(fila);
        } else {
            auto* fila = new QWidget(this);
            llenarFilaDePersona(fila, persona, false);
            columna_->addWidget(fila);
        }
    }
    // The second argument tells whether named people are listed above, and an empty result means
    // no line is added.
    const QString linea = ReglasDeReacciones::lineaSinNombre(r.sinNombre(efectivo), !personas.isEmpty());
    if (!linea.isEmpty()) {
        auto* l = etiquetaDeDetalle(linea, 12.5, 400, c.textoSecundario, this);
        l->setObjectName(QStringLiteral("reacciones-sin-nombre"));
        l->setContentsMargins(16, 12, 16, 12);
        columna_->addWidget(l);
    }
    // Takes up the spare height so that the rows stay together at the top.
    columna_->addStretch(1);
}

PanelAbierto mostrarPanelDeReacciones(QWidget* context, const QRectF& ancla, ReaccionesEnVivo* enVivo,
                                      bool puedeReaccionar) {
    const QWidget* ventana = context->window();
    // The width of the whole window decides the form, not that of `context`, which may be a small
    // widget inside it.
    const bool escritorio = AppBreakpoints::isDesktop(ventana->width());
    auto* panel = new PanelDeReacciones(enVivo, puedeReaccionar);
    CapaModal::Opciones o;
    o.ancho = 360;
    o.fondo = TolvanColorsX::colors(context).superficie;
    if (escritorio) {
        o.forma = CapaModal::Forma::anclado;
        o.ancla = ancla;
        o.barrera = Qt::transparent;
        o.clave = QStringLiteral("menu-reacciones");
    } else {
        o.forma = CapaModal::Forma::hoja;
        o.asa = true;
        o.altoCompleto = true;
        o.clave = QStringLiteral("hoja-reacciones");
    }
    // The cap is worked out once, on opening: 520 px when anchored, otherwise 80 % of the window,
    // so 640 px in a window 800 px high.
    const double tope = escritorio ? 520 : 0.8 * ventana->height();
    auto* area = new AreaConTope(panel, tope);
    CapaModal* capa = CapaModal::abrir(context, o, [area](QWidget*) { return area; });
    return {panel, capa};
}

}  // namespace tolvan

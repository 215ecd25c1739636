/*
 * Builds a team's detail page top to bottom in the constructor: header, info line, actions,
 * notice, members and, for a team with a chat, its tasks. Of these only the task block can be
 * built again later, by `rehacerTareas`, for instance when a member switches tabs. What has to
 * outlast the widgets (the chosen tab, requests already made, visits under way) lives in the
 * shared `memoria_` by team id, while people and tasks are read from the controller at build time.
 * Taps leave as signals carrying an id or a person.
 */
#include "features/workspace/presentation/widgets/secciones/equipo_detalle.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/tarea_de_equipo.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/vistas_del_pedido.h"
#include "features/workspace/presentation/widgets/secciones/person_avatar.h"
#include "features/workspace/presentation/widgets/secciones/piezas_de_equipos.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_equipos.h"

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tolvan {

namespace {

// A row of a list: an icon or a square, a title of up to two lines, a subtitle, an optional
// pill under it and, when it can be tapped, a chevron.
class FilaDeLista final : public QAbstractButton {
public:
    // `tocable` decides focus, cursor, chevron and highlight, but connects nothing: the caller
    // wires `clicked`. A null `leading` is allowed and leaves no gap in its place.
    FilaDeLista(QWidget* leading, const QString& titulo, const QString& subtitulo, bool tocable, QWidget* parent)
        : QAbstractButton(parent), tocable_(tocable) {
        const TolvanColors c = TolvanColorsX::colors(parent);
        setFocusPolicy(tocable ? Qt::StrongFocus : Qt::NoFocus);
        if (tocable) setCursor(Qt::PointingHandCursor);
        setAccessibleName(subtitulo.isEmpty() ? titulo : titulo + QStringLiteral(", ") + subtitulo);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(4, 8, 4, 8);
        h->setSpacing(12);
        if (leading) {
            leading->setParent(this);
            h->addWidget(leading, 0, Qt::AlignTop);
        }
        columna_ = new QVBoxLayout;
        columna_->setSpacing(2);
        auto* t = etiquetaDeSeccion(titulo, 14, QFont::DemiBold, c.texto, this);
        t->setWordWrap(true);
        // Two lines plus 2 px of slack: a line spacing of 17 caps the title at 36, and a longer
        // text is cut there.
        t->setMaximumHeight(t->fontMetrics().lineSpacing() * 2 + 2);
        columna_->addWidget(t);
        if (!subtitulo.isEmpty()) {
            auto* s = etiquetaDeSeccion(subtitulo, 12, QFont::Normal, c.textoSecundario, this);
            // `Ignored` drops the text's own width from the layout, so a long subtitle cannot push
            // the row wider than the page.
            s->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            columna_->addWidget(s);
        }
        h->addLayout(columna_, 1);
        if (tocable) {
            auto* flecha = new QLabel(this);
            flecha->setPixmap(icono("chevron_right", RanuraDeColor::textoSecundario, this).pixmap(20, 20));
            h->addWidget(flecha);
        }
    }
    QVBoxLayout* columna() const { return columna_; }
    // Makes the row's children let the mouse through, so a press on a label or a pill counts as a
    // press on the row. It covers only the children that exist at the call, so it goes after the
    // last one is added.
    void quietos() {
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!tocable_ || !(underMouse() || hasFocus())) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TolvanColorsX::colors(this).superficieAlta);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    bool tocable_;
    QVBoxLayout* columna_;
};

// `_FilaIntegrante`: a member's row, painted in one widget as the list row of labels laid it
// out: the avatar at the top left, the name (up to two lines) over "Responsable" or
// "Integrante", and, for a member with a person, the availability the others see at the end
// (one line, at most a third of the row) and a chevron. Only a photo is a widget of its own.
class _FilaIntegrante final : public QAbstractButton {
public:
    static constexpr int kLado = 4;
    static constexpr int kArriba = 8;
    static constexpr int kEntre = 12;
    static constexpr int kChevron = 20;

    // What the painting and the measuring need is copied out of `integrante` and the controller
    // here: the row shows the availability as it was when it was built.
    _FilaIntegrante(const _Integrante& integrante, const MobileWorkspaceController& controller, QWidget* parent)
        : QAbstractButton(parent), tocable_(integrante.persona.has_value()) {
        const TolvanColors c = TolvanColorsX::colors(parent);
        setObjectName(QStringLiteral("equipo-integrante-") + integrante.userId);
        setFocusPolicy(tocable_ ? Qt::StrongFocus : Qt::NoFocus);
        if (tocable_) setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        titulo_ = integrante.persona ? integrante.persona->name : QStringLiteral("Persona");
        subtitulo_ = subtituloDeIntegrante(integrante);
        // Without a person `estado_` and `ayuda_` stay empty, which later means no availability
        // box and no tooltip, and the avatar takes a radius of 18, a 36 px disc.
        if (integrante.persona) {
            const AvailabilityOption estado = controller.shown(*integrante.persona);
            estado_ = estado.name;
            avatar_ = datosConAnillo(*integrante.persona, estado, 17, anilloDeEquipos(17), c);
            ayuda_ = integrante.persona->name + QStringLiteral(" · ") + estado.name;
        } else {
            avatar_.radius = 18;
        }
        setAccessibleName(titulo_ + QStringLiteral(", ") + subtitulo_);
        // A photo gets a child widget at the same corner where `calcular` puts the avatar box;
        // otherwise `foto_` stays null and `paintEvent` draws the disc itself.
        if (avatar_.imageUrl && !avatar_.imageUrl->isEmpty()) {
            foto_ = new UserAvatar(avatar_, this);
            foto_->setAttribute(Qt::WA_TransparentForMouseEvents);
            foto_->move(kLado, kArriba);
        }
    }

    // With no width yet, the height is worked out for 400; `heightForWidth` gives the layout the
    // one for the actual width.
    QSize sizeHint() const override { return {200, altoPara(width() > 0 ? width() : 400)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override { return altoPara(ancho); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (tocable_ && (underMouse() || hasFocus())) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficieAlta);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const Cajas& k = cajas(width());
        if (!foto_) {
            // Without a person: the plain disc with a person drawn on it.
            p.drawImage(k.avatar.topLeft(), UserAvatar::imagenDeRespaldo(avatar_, UserAvatar::Contexto::de(this)));
        }
        p.setPen(c.texto);
        p.setFont(fuenteDelTitulo());
        p.drawText(k.titulo, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, titulo_);
        p.setPen(c.textoSecundario);
        p.setFont(fuenteMenor());
        const QFontMetrics menor(fuenteMenor());
        p.drawText(k.subtitulo, Qt::AlignLeft | Qt::AlignVCenter, subtitulo_);
        // `calcular` makes the box one pixel wider than the text unless the cap of a third
        // applies. An advance of 50 in a box of 51 is drawn whole; in a row of 120 the box is 40,
        // and the text is elided to fit.
        if (!k.estado.isEmpty())
            p.drawText(k.estado, Qt::AlignRight | Qt::AlignVCenter,
                       menor.horizontalAdvance(estado_) < k.estado.width()
                           ? estado_
                           : menor.elidedText(estado_, Qt::ElideRight, k.estado.width()));
        if (tocable_) pintarIcono(p, "chevron_right", QRectF(k.chevron), c.textoSecundario);
    }
    // The tooltip belongs to the avatar's box, not to the whole row. Elsewhere one already on show
    // is hidden and the event is ignored; both cases return true, so the base class does not
    // handle it again.
    bool event(QEvent* evento) override {
        if (evento->type() == QEvent::ToolTip && !ayuda_.isEmpty()) {
            auto* ayuda = static_cast<QHelpEvent*>(evento);
            const QRect avatar = cajas(width()).avatar;
            if (avatar.contains(ayuda->pos())) {
                QToolTip::showText(ayuda->globalPos(), ayuda_, this, avatar);
            } else {
                QToolTip::hideText();
                evento->ignore();
            }
            return true;
        }
        // The cache is keyed by width alone, so a new font has to empty it or boxes from the old
        // metrics would stay.
        if (evento->type() == QEvent::FontChange) cajas_.reset();
        return QAbstractButton::event(evento);
    }

private:
    // One layout result for one width: painting, the tooltip's hit test and the row's height all
    // read it, so they cannot disagree.
    struct Cajas {
        QRect avatar, titulo, subtitulo, estado, chevron;
        int alto = 0;
    };
    // Used both to measure and to paint; a size or weight set in just one of the two could cut the
    // text.
    QFont fuenteDelTitulo() const {
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    QFont fuenteMenor() const {
        QFont f = font();
        f.setPixelSize(12);
        return f;
    }
    int altoPara(int ancho) const { return cajas(ancho).alto; }
    // The layout asks for the height at a width many times: the boxes are kept per width.
    const Cajas& cajas(int ancho) const {
        if (!cajas_ || cajas_->first != ancho) cajas_.emplace(ancho, calcular(ancho));
        return cajas_->second;
    }
    // Works in two passes: widths first, taken from the right edge inwards, then heights, once the
    // name has been wrapped to the width left. In a row of 400 that can be tapped, with a 36 px
    // avatar and an availability of 50 px, the chevron starts at 376, the availability at 313, and
    // the texts run from 52 for 249 px.
    Cajas calcular(int ancho) const {
        Cajas k;
        const int lado = static_cast<int>(std::lround(2 * avatar_.radius));
        const QFontMetrics titulo(fuenteDelTitulo());
        const QFontMetrics menor(fuenteMenor());
        int derecha = ancho - kLado;
        if (tocable_) {
            derecha -= kChevron;
            // Height 0 for now: the vertical part is filled in at the end, when `contenido` is
            // known.
            k.chevron = QRect(derecha, 0, kChevron, 0);
            derecha -= kEntre;
        }
        if (!estado_.isEmpty()) {
            // The advance is rounded down: one pixel more, or the whole word would be cut.
            const int anchoDeEstado = std::min(menor.horizontalAdvance(estado_) + 1, ancho / 3);
            k.estado = QRect(derecha - anchoDeEstado, 0, anchoDeEstado, 0);
            derecha -= anchoDeEstado + kEntre;
        }
        const int x = kLado + lado + kEntre;
        const int anchoDeTexto = std::max(1, derecha - x);
        // The name wraps to two lines at most.
        const int altoDelTitulo = std::min(
            titulo.boundingRect(0, 0, anchoDeTexto, 2000, Qt::TextWordWrap, titulo_).height(),
            titulo.lineSpacing() * 2 + 2);
        const int altoDelSubtitulo = menor.height();
        const int textos = altoDelTitulo + 2 + altoDelSubtitulo;
        // The taller of avatar and texts sets the row: texts of 17 + 2 + 14 = 33 beside a 36 px
        // avatar give 36, and with 8 above and below a row of 52.
        const int contenido = std::max(lado, textos);
        k.alto = contenido + 2 * kArriba;
        k.avatar = QRect(kLado, kArriba, lado, lado);
        // What the texts do not fill is shared between them, as the column of labels shared it
        // (the name takes a little less).
        const int sobra = contenido - textos;
        // With 3 px left over, 3 / 2 - 2 is -1 and is raised to 0; with 10 the name's box grows by
        // 3 and the subtitle's gets the rest.
        const int alTitulo = std::max(0, sobra / 2 - 2);
        k.titulo = QRect(x, kArriba, anchoDeTexto, altoDelTitulo + alTitulo);
        // `QRect::bottom()` is the last row inside the box, hence the + 1 before the gap: a box
        // that starts at 8 and is 17 high ends at 24, and the subtitle starts at 27.
        const int arribaDelSubtitulo = k.titulo.bottom() + 1 + 2;
        k.subtitulo = QRect(x, arribaDelSubtitulo, anchoDeTexto, kArriba + contenido - arribaDelSubtitulo + 2);
        if (!estado_.isEmpty()) k.estado = QRect(k.estado.x(), kArriba, k.estado.width(), contenido);
        if (tocable_) k.chevron = QRect(k.chevron.x(), kArriba + (contenido - kChevron) / 2, kChevron, kChevron);
        return k;
    }

    bool tocable_;
    QString titulo_;
    QString subtitulo_;
    QString estado_;
    QString ayuda_;
    DatosDeAvatar avatar_;
    UserAvatar* foto_ = nullptr;
    // `mutable` because `heightForWidth` and `sizeHint` are const and still fill it.
    mutable std::optional<std::pair<int, Cajas>> cajas_;
};

QWidget* iconoSuelto(NombreDeIcono nombre, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(icono(nombre, RanuraDeColor::textoSecundario, parent).pixmap(22, 22));
    l->setFixedSize(24, 24);
    return l;
}

QProgressBar* barraFina(QWidget* parent) {
    auto* b = new QProgressBar(parent);
    // A range of 0 to 0 puts the bar in Qt's busy mode, which shows work going on without a
    // percentage.
    b->setRange(0, 0);
    b->setTextVisible(false);
    b->setFixedHeight(2);
    return b;
}

}  // namespace

// The team is copied, while the controller is held by reference and has to outlive the page.
// `memoria` must not be null; it is shared so that another page for the same team can carry on
// from it.
EquipoDetalle::EquipoDetalle(const Equipo& equipo, MobileWorkspaceController& controller,
                             std::shared_ptr<MemoriaDeEquipos> memoria, QWidget* parent)
    : QWidget(parent), equipo_(equipo), controller_(controller), memoria_(std::move(memoria)) {
    setObjectName(QStringLiteral("equipo-detalle-") + equipo_.id);
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    const EquiposEstado& estado = controller_.equipos();
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 16, 20, 20);
    columna->setSpacing(10);
    columna->addWidget(construirCabecera());
    auto* info = etiquetaDeSeccion(informacionDeEquipo(equipo_, _personasDe(controller_.people(), equipo_)), 14,
                                   QFont::Normal, c.textoSecundario, this);
    info->setObjectName(QStringLiteral("equipo-informacion"));
    info->setWordWrap(true);
    columna->addWidget(info);
    if (QWidget* acciones = construirAcciones()) columna->addWidget(acciones);
    if (const std::optional<AvisoDeEquipo> aviso = avisoDeEquipo(equipo_, estado)) {
        PlacaDeEquipos::Forma forma;
        // The title decides the look: with one, a raised card with a border and 14 px of inner
        // margin; without one, plain text flush with the column's left edge.
        forma.elevada = !aviso->titulo.isEmpty();
        forma.conBorde = !aviso->titulo.isEmpty();
        auto* caja = new PlacaDeEquipos(forma, this);
        caja->setObjectName(aviso->clave);
        auto* v = new QVBoxLayout(caja);
        v->setContentsMargins(aviso->titulo.isEmpty() ? 0 : 14, 10, 14, 10);
        if (!aviso->titulo.isEmpty()) v->addWidget(etiquetaDeSeccion(aviso->titulo, 14, QFont::Bold, c.texto, caja));
        auto* t = etiquetaDeSeccion(aviso->texto, 13, QFont::Normal, c.textoSecundario, caja);
        t->setWordWrap(true);
        v->addWidget(t);
        columna->addWidget(caja);
    }
    construirIntegrantes(columna);
    // `tareas_` stays null for a team without a chat, and `rehacerTareas` then does nothing.
    if (equipo_.chatId) {
        tareas_ = construirTareas();
        columna->addWidget(tareas_);
    }
    columna->addStretch(1);
}

QWidget* EquipoDetalle::construirCabecera() {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* fila = new QWidget(this);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(new CuadradoDeEquipo(equipo_.color, 18, fila));
    auto* nombre = etiquetaDeSeccion(equipo_.nombre, 22, QFont::ExtraBold, c.texto, fila);
    nombre->setObjectName(QStringLiteral("equipo-nombre"));
    nombre->setWordWrap(true);
    h->addWidget(nombre, 1);
    if (equipo_.reservado) h->addWidget(new _Pastilla(QStringLiteral("RESERVADO"), false, fila));
    return fila;
}

QWidget* EquipoDetalle::construirAcciones() {
    const BotonesDeEquipo botones = botonesDeEquipo(equipo_, controller_.equipos());
    if (botones.primero == PrimerBotonDeEquipo::ninguno && !botones.pedirTarea) return nullptr;
    auto* fila = new QWidget(this);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(8);
    const QString chatId = equipo_.chatId.value_or(QString());
    switch (botones.primero) {
        case PrimerBotonDeEquipo::abrirGrupo:
        case PrimerBotonDeEquipo::abrirGrupoVisita: {
            auto* abrir = botonDeEquipos(QStringLiteral("Abrir grupo"), "chat_bubble", true,
                                         botones.primero == PrimerBotonDeEquipo::abrirGrupo
                                             ? QStringLiteral("equipo-abrir-grupo")
                                             : QStringLiteral("equipo-abrir-grupo-visita"),
                                         fila);
            connect(abrir, &QPushButton::clicked, this, [this, chatId] { Q_EMIT onOpenChat(chatId); });
            h->addWidget(abrir);
            break;
        }
        case PrimerBotonDeEquipo::entrarDeVisita: {
            auto* visita = botonDeEquipos(QStringLiteral("Entrar de visita"), "visibility", true,
                                          QStringLiteral("equipo-entrar-de-visita"), fila);
            // A visit already under way for this team keeps the button off, also on a page built
            // again meanwhile.
            visita->setEnabled(!memoria_->visitasEnCurso.contains(equipo_.id));
            const QString id = equipo_.id;
            connect(visita, &QPushButton::clicked, this, [this, visita, id] {
                // Turned off before the signal goes out, so a second click cannot ask twice.
                visita->setEnabled(false);
                Q_EMIT alEntrarDeVisita(id);
            });
            h->addWidget(visita);
            break;
        }
        case PrimerBotonDeEquipo::ninguno:
            break;
    }
    if (botones.pedirTarea) {
        auto* pedir = botonDeEquipos(QStringLiteral("Pedir tarea"), "add_task", false,
                                     QStringLiteral("equipo-pedir-tarea"), fila);
        const QString id = equipo_.id;
        connect(pedir, &QPushButton::clicked, this, [this, id] { Q_EMIT alPedirTarea(id); });
        h->addWidget(pedir);
    }
    h->addStretch(1);
    return fila;
}

// Swaps the task block in place and leaves the rest of the page untouched. The new block goes in
// at the old one's index before the old one is hidden, so the order in the column holds.
void EquipoDetalle::rehacerTareas() {
    if (!tareas_) return;
    auto* columna = static_cast<QVBoxLayout*>(layout());
    const int donde = columna->indexOf(tareas_);
    QWidget* nuevo = construirTareas();
    columna->insertWidget(donde, nuevo);
    tareas_->hide();
    // The old block lives on until the event loop deletes it, and its names match those of the new
    // one: clearing them makes a lookup by object name find only the new widgets.
    for (QWidget* w : tareas_->findChildren<QWidget*>()) w->setObjectName(QString());
    tareas_->setObjectName(QString());
    tareas_->deleteLater();
    tareas_ = nuevo;
}

void EquipoDetalle::construirIntegrantes(QVBoxLayout* columna) {
    const TolvanColors c = TolvanColorsX::colors(this);
    columna->addWidget(new _Seccion(QStringLiteral("Integrantes"), std::nullopt, false, this));
    const std::vector<_Integrante> gente = _personasDe(controller_.people(), equipo_);
    if (gente.empty()) {
        columna->addWidget(etiquetaDeSeccion(QStringLiteral("Todavía no tiene integrantes."), 14, QFont::Normal,
                                             c.textoSecundario, this));
        return;
    }
    for (const _Integrante& i : gente) {
        auto* fila = new _FilaIntegrante(i, controller_, this);
        // A member without a person opens nothing. The person is copied into the lambda because
        // `gente` ends with this function.
        if (i.persona)
            connect(fila, &QAbstractButton::clicked, this, [this, p = *i.persona] { Q_EMIT onOpenPerson(p); });
        columna->addWidget(fila);
    }
}

// Long: one straight build of the team's task block: its two tabs and the list, progress bar or
// empty text under the chosen one, top to bottom in the order it shows.
QWidget* EquipoDetalle::construirTareas() {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* bloque = new QWidget(this);
    bloque->setObjectName(QStringLiteral("equipo-tareas-") + equipo_.id);
    auto* v = new QVBoxLayout(bloque);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    const auto& tareas = controller_.tareasDeEquipos();
    const auto deEquipo = tareas.find(equipo_.id);
    // Being present in the map means loaded, even with an empty list; absent means not yet.
    const bool cargadas = deEquipo != tareas.end();
    const bool miembro = equipo_.soyMiembro;
    // The remembered tab counts only for members: the second tab is not offered to others.
    const bool verPedidas = miembro && memoria_->conPedidas.contains(equipo_.id);
    const auto& pedidas = controller_.pedidasDeEquipos();
    const auto dePedidas = pedidas.find(equipo_.id);
    // The id noted in the shared memory keeps later builds from asking again while the answer is
    // on its way. It is noted before the call, so a rebuild set off by the call itself would not
    // ask twice.
    if (miembro && dePedidas == pedidas.end() && !memoria_->pedidasSolicitadas.contains(equipo_.id)) {
        memoria_->pedidasSolicitadas.insert(equipo_.id);
        controller_.cargarPedidas(equipo_.id);
    }
    // Until the list is loaded the count comes from the team's own data, so the number can change
    // when the tasks arrive.
    const int abiertas =
        cargadas ? static_cast<int>(deEquipo->second.size()) : static_cast<int>(equipo_.tareasAbiertas);
    if (miembro) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        const auto chip = [&](const QString& texto, const QString& clave, bool elegido, bool pedir) {
            auto* b = new QPushButton(texto, bloque);
            b->setObjectName(clave);
            b->setCheckable(true);
            b->setChecked(elegido);
            b->setMinimumHeight(36);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px; padding: 0 14px;"
                                            " color: %2; background: transparent; }"
                                            " QPushButton:checked { background: %3; border-color: %4; }")
                                 .arg(c.divisor.name(), c.texto.name(), c.superficieAlta.name(), c.acento.name()));
            const QString id = equipo_.id;
            // The choice goes into the shared memory rather than a field of this page, so a later
            // page with that memory opens on the same tab.
            connect(b, &QPushButton::clicked, this, [this, id, pedir] {
                if (pedir)
                    memoria_->conPedidas.insert(id);
                else
                    memoria_->conPedidas.erase(id);
                // The block is built again with the other tab, on the next turn: the chip
                // being clicked belongs to it.
                QTimer::singleShot(0, this, [this] { rehacerTareas(); });
            });
            chips->addWidget(b);
        };
        chip(QStringLiteral("Abiertas · %1").arg(abiertas), QStringLiteral("equipo-pestana-abiertas"), !verPedidas,
             false);
        chip(QStringLiteral("Pedidas a otros · %1").arg(dePedidas == pedidas.end() ? 0 : dePedidas->second.size()),
             QStringLiteral("equipo-pestana-pedidas"), verPedidas, true);
        chips->addStretch(1);
        v->addLayout(chips);
    } else {
        v->addWidget(new _Seccion(QStringLiteral("Tareas abiertas"), abiertas, false, bloque));
    }
    // Three states: a list not yet there shows the busy bar, an empty one a sentence, and
    // otherwise there is one row per task, none of which can be tapped.
    if (verPedidas) {
        if (dePedidas == pedidas.end()) {
            v->addWidget(barraFina(bloque));
        } else if (dePedidas->second.empty()) {
            auto* vacio = etiquetaDeSeccion(QStringLiteral("Este equipo todavía no les pidió tareas a otros."), 13,
                                            QFont::Normal, c.textoSecundario, bloque);
            vacio->setObjectName(QStringLiteral("equipo-pedidas-vacio"));
            v->addWidget(vacio);
        } else {
            for (const MobileTask& t : dePedidas->second) {
                const TareaDeEquipo tarea = TareaDeEquipo::de(t);
                // The receiving team's square when the task names one, else a plain icon; the text
                // after "Para" makes the same choice between the team's name and the chat's.
                QWidget* leading =
                    tarea.paraEquipo ? static_cast<QWidget*>(new CuadradoDeEquipo(tarea.paraEquipo->color, 14, bloque))
                                     : iconoSuelto("send", bloque);
                const QString para =
                    QStringLiteral("Para ") + (tarea.paraEquipo ? tarea.paraEquipo->nombre : tarea.chatName);
                // A closed task says so in place of its workflow state, and the due date is added
                // only when set: a closed task without one reads "Para Ventas · Cerrada".
                QStringList partes{para, tarea.cerrada ? QStringLiteral("Cerrada") : tarea.workflowState.etiqueta()};
                if (!tarea.dueDate.isEmpty()) partes << tarea.dueDate;
                auto* fila = new FilaDeLista(leading, tarea.title, partes.join(QStringLiteral(" · ")), false, bloque);
                fila->setObjectName(QStringLiteral("equipo-pedida-") + tarea.id);
                v->addWidget(fila);
            }
        }
        return bloque;
    }
    // A team that counts 0 open tasks shows the empty sentence at once, without waiting for the
    // list; with 3 counted and no list yet, the busy bar shows.
    if (!cargadas && equipo_.tareasAbiertas > 0) {
        v->addWidget(barraFina(bloque));
    } else if (!cargadas || deEquipo->second.empty()) {
        v->addWidget(etiquetaDeSeccion(QStringLiteral("No hay tareas abiertas en el grupo."), 13, QFont::Normal,
                                       c.textoSecundario, bloque));
    }
    if (!cargadas) return bloque;
    // Members and visitors can open the board; for others the rows are for reading only.
    const bool tocables = miembro || equipo_.soyVisita;
    for (const MobileTask& t : deEquipo->second) {
        const TareaDeEquipo tarea = TareaDeEquipo::de(t);
        auto* fila = new FilaDeLista(
            tarea.workflowState == TaskWorkflow::active ? iconoSuelto("play_circle_outline", bloque)
                                                        : iconoSuelto("radio_button_unchecked", bloque),
            tarea.title, subtituloDeTareaDeEquipo(tarea.workflowState.etiqueta(), tarea.assignees, tarea.dueDate),
            tocables, bloque);
        fila->setObjectName(QStringLiteral("equipo-tarea-") + tarea.id);
        if (tarea.desdeEquipo)
            fila->columna()->addWidget(new PastillaDesdeEquipo(*tarea.desdeEquipo, fila), 0, Qt::AlignLeft);
        // After the pill is added, as `quietos` reaches only the children already there.
        fila->quietos();
        if (tocables) {
            // The tap opens the board by the task's own chat id and does not carry which task was
            // tapped.
            const QString chat = tarea.chatId;
            connect(fila, &QAbstractButton::clicked, this, [this, chat] { Q_EMIT onOpenGroupBoard(chat); });
        }
        v->addWidget(fila);
    }
    return bloque;
}

}  // namespace tolvan

/*
 * Shows the own status, the other people in turning pages of tiles, and a pager, all rebuilt from
 * the sections controller. The controller's change signal leads to `reconstruir`, which compares
 * the new people with the ones on show: the same ids in the same order only update their tiles,
 * anything else makes the pages again. `tiles_` and `personas_` share one index, so they must
 * change together. The current page number comes from the paged view's signal, not from the arrow
 * buttons. Tile heights depend on the paged view's height, so they are set after each resize and
 * each new set of pages.
 */
#include "features/workspace/presentation/widgets/secciones/grilla_de_personas.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/secciones/etiqueta_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/pantalla_de_persona.h"
#include "features/workspace/presentation/widgets/secciones/person_avatar.h"
#include "features/workspace/presentation/widgets/secciones/personas_vacias.h"

#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/vista_paginada.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

constexpr int kRadioDeTeselas = 29;
constexpr int kMsDelPaginador = 200;

// Two options count as equal when this string matches. The control character between the parts
// keeps their borders apart: without it, id "a" with name "bc" would equal id "ab" with name "c".
QString firmaDe(const AvailabilityOption& o) { return o.id + u'\x1f' + o.name + u'\x1f' + o.color; }

// The button shows only an icon, so the help text doubles as its accessible name.
QToolButton* botonDeIcono(NombreDeIcono nombre, const QString& ayuda, const QString& clave, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(clave);
    b->setIcon(icono(nombre, RanuraDeColor::texto, parent));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(44, 44);
    b->setAutoRaise(true);
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    return b;
}

// The text cut to at most `lineas` lines of `ancho`, the last one with an ellipsis.
QStringList lineasCortadas(const QString& texto, const QFont& fuente, int ancho, int lineas) {
    QStringList r;
    QTextLayout layout(texto, fuente);
    layout.beginLayout();
    int desde = 0;
    while (r.size() < lineas) {
        QTextLine linea = layout.createLine();
        if (!linea.isValid()) break;
        linea.setLineWidth(ancho);
        // Keeps the start of the latest line, because the ellipsis step needs the text from there
        // on.
        desde = linea.textStart();
        r << texto.mid(desde, linea.textLength()).trimmed();
    }
    layout.endLayout();
    // Text is left over when the last kept line ends before the text does. That line is then cut
    // again from its start to the end of the whole text: with 30 characters, a last line starting
    // at 12 and 10 long ends at 22, so characters 12 to 29 are elided to the width.
    if (!r.isEmpty() && desde + r.back().size() < texto.trimmed().size())
        r.back() = QFontMetrics(fuente).elidedText(texto.mid(desde), Qt::ElideRight, ancho);
    return r;
}

}  // namespace

// ---- _PersonTile ----

_PersonTile::_PersonTile(const PersonaMostrada& persona, QWidget* parent) : QAbstractButton(parent), persona_(persona) {
    setObjectName(QStringLiteral("persona-tesela-") + persona_.persona.userId);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(etiquetaDePersona(persona_.persona.name, persona_.opcion));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    avatar_ = _PersonAvatar(persona_.persona, persona_.opcion, kRadioDeTeselas, this);
    // A press on the avatar has to reach the tile, which is the actual button.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The user id is not compared: `reconstruir` calls this only when the tile's position still holds
// the same person, and the tile's click handler keeps the id it was made with.
bool _PersonTile::setPersona(const PersonaMostrada& persona) {
    const AvailabilityPerson& a = persona_.persona;
    const AvailabilityPerson& b = persona.persona;
    if (a.name == b.name && a.avatarUrl == b.avatarUrl && firmaDe(persona_.opcion) == firmaDe(persona.opcion))
        return false;
    // `a` refers into `persona_` and shows the new data from here on, so the comparison has to
    // come before this assignment.
    persona_ = persona;
    setAccessibleName(etiquetaDePersona(b.name, persona_.opcion));
    // A second avatar is built only to work out the data for this person and option. It is deleted
    // before it can be shown, and the existing widget stays in place.
    UserAvatar* nuevo = _PersonAvatar(b, persona_.opcion, kRadioDeTeselas, this);
    avatar_->setDatos(nuevo->datos());
    delete nuevo;
    update();
    return true;
}

void _PersonTile::resizeEvent(QResizeEvent*) { avatar_->move((width() - avatar_->width()) / 2, 10); }

void _PersonTile::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown())
        pintarPlacaRedondeada(p, rect().adjusted(0, 0, -1, -1), c.superficieAlta, c.superficieAlta, 14);
    const int ancho = width() - 12;
    // QRect's bottom is the last row the avatar covers: one 58 high at y 10 has its bottom at 67,
    // so the name starts at 75. The avatar's position comes from `resizeEvent`.
    int y = avatar_->geometry().bottom() + 8;
    QFont nombre = font();
    nombre.setPixelSize(14);
    nombre.setWeight(QFont::DemiBold);
    const QFontMetrics mn(nombre);
    p.setFont(nombre);
    p.setPen(c.texto);
    p.drawText(QRect(6, y, ancho, mn.height()), Qt::AlignHCenter | Qt::AlignVCenter,
               mn.elidedText(persona_.persona.name, Qt::ElideRight, ancho));
    y += mn.height() + 2;
    QFont estado = font();
    estado.setPixelSize(12);
    const QFontMetrics me(estado);
    p.setFont(estado);
    p.setPen(c.textoSecundario);
    for (const QString& linea : lineasCortadas(persona_.opcion.name, estado, ancho, 2)) {
        p.drawText(QRect(6, y, ancho, me.height()), Qt::AlignHCenter | Qt::AlignVCenter, linea);
        y += me.height();
    }
}

// ---- _PeopleGrid ----

_PeopleGrid::_PeopleGrid(MobileWorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("personas-grilla"));
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 8, 0, 8);
    columna_->setSpacing(4);
    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(16, 4, 8, 0);
    QLabel* titulo = etiquetaDeSeccion(QStringLiteral("Personas"), 17, QFont::Bold, c.texto, this);
    titulo->setObjectName(QStringLiteral("personas-grilla-titulo"));
    cabecera->addWidget(titulo, 1);
    actualizar_ =
        botonDeIcono("refresh", QStringLiteral("Actualizar estados"), QStringLiteral("personas-actualizar"), this);
    connect(actualizar_, &QToolButton::clicked, this, [this] { controller_.refresh(); });
    cabecera->addWidget(actualizar_);
    columna_->addLayout(cabecera);
    paginas_ = new VistaPaginada(this);
    paginas_->setObjectName(QStringLiteral("personas-paginas"));
    // The pager's state follows the view, so a sideways swipe and an arrow button both end up
    // here.
    connect(paginas_, &VistaPaginada::paginaCambiada, this, [this](int i) {
        _page_ = i;
        mostrarPaginador();
    });
    columna_->addWidget(paginas_, 1);
    // The empty notice and the pages take the same stretch in the column; `reconstruir` shows one
    // and hides the other.
    vacio_ = new _PeopleEmpty(this);
    connect(vacio_, &_PeopleEmpty::onNuevoChat, this, &_PeopleGrid::onNuevoChat);
    columna_->addWidget(vacio_, 1);
    paginador_ = new QWidget(this);
    paginador_->setObjectName(QStringLiteral("personas-paginador"));
    auto* h = new QHBoxLayout(paginador_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    anterior_ = botonDeIcono("chevron_left", QStringLiteral("Página anterior"), QStringLiteral("personas-anterior"),
                             paginador_);
    // The target needs no range check here, because `mostrarPaginador` disables each arrow at its
    // end of the pages.
    connect(anterior_, &QToolButton::clicked, this,
            [this] { paginas_->animarA(_page_ - 1, kMsDelPaginador, QEasingCurve(QEasingCurve::OutCubic)); });
    h->addWidget(anterior_);
    pagina_ = etiquetaDeSeccion(QString(), 14, QFont::DemiBold, c.textoSecundario, paginador_);
    pagina_->setObjectName(QStringLiteral("personas-pagina"));
    pagina_->setMinimumWidth(56);
    pagina_->setAlignment(Qt::AlignCenter);
    h->addWidget(pagina_);
    siguiente_ = botonDeIcono("chevron_right", QStringLiteral("Página siguiente"), QStringLiteral("personas-siguiente"),
                              paginador_);
    connect(siguiente_, &QToolButton::clicked, this,
            [this] { paginas_->animarA(_page_ + 1, kMsDelPaginador, QEasingCurve(QEasingCurve::OutCubic)); });
    h->addWidget(siguiente_);
    h->addStretch(1);
    columna_->addWidget(paginador_);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &_PeopleGrid::reconstruir);
    // The first build runs by hand and must stay last, since it touches the widgets created above.
    reconstruir();
}

void _PeopleGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ponerAlturas();
}

void _PeopleGrid::reconstruir() {
    const MobileWorkspaceController& c = controller_;
    // While a load is running the button is off, so it can't ask for another one.
    actualizar_->setEnabled(!c.loading());
    rehacerMiEstado();
    std::vector<PersonaMostrada> nuevas =
        personasSinMi(c.people(), [&c](const AvailabilityPerson& p) { return c.shown(p); });
    // The order counts too, because tiles are updated by index. The sizes are compared first:
    // `std::equal` with three iterators reads as many elements from `personas_` as `nuevas` has
    // and would run past a shorter list.
    const bool mismas =
        nuevas.size() == personas_.size() && std::equal(nuevas.begin(), nuevas.end(), personas_.begin(),
                                                        [](const PersonaMostrada& a, const PersonaMostrada& b) {
                                                            return a.persona.userId == b.persona.userId;
                                                        });
    personas_ = std::move(nuevas);
    // Two empty lists also count as the same, so the check on `tiles_` sends that case, and with
    // it a first build without people, through `rehacerPaginas`.
    if (mismas && !tiles_.empty()) {
        // Only the tiles whose person or status changed repaint.
        for (size_t i = 0; i < personas_.size(); ++i) tiles_[i]->setPersona(personas_[i]);
    } else {
        rehacerPaginas();
    }
    const bool nadie = personas_.empty();
    vacio_->setLoading(c.loading());
    vacio_->setVisible(nadie);
    paginas_->setVisible(!nadie);
    mostrarPaginador();
}

// Replaces the own-status row only when something it shows has changed, so that unrelated
// controller changes leave the row alone.
void _PeopleGrid::rehacerMiEstado() {
    const std::optional<AvailabilityPerson> yo = controller_.me();
    QString firma;
    std::optional<AvailabilityOption> mio;
    if (yo) {
        mio = controller_.shown(*yo);
        firma = yo->userId + u'\x1e' + yo->name + u'\x1e' + yo->avatarUrl.value_or(QString()) + u'\x1e' + firmaDe(*mio);
    }
    // With a row on show, an equal signature means nothing to do; without one, there is work only
    // if there is a person to show. If the person disappears, the signature is empty and differs
    // from the stored one, so the row is removed below.
    if (miEstado_ ? firma == firmaDeMiEstado_ : !yo) return;
    firmaDeMiEstado_ = firma;
    if (miEstado_) {
        // The old row lives until the event loop runs again, which keeps it valid if its own click
        // is still being handled. Until then it is hidden, and its object name is cleared so that
        // a search by name finds the new row.
        miEstado_->hide();
        miEstado_->setObjectName(QString());
        miEstado_->deleteLater();
        miEstado_ = nullptr;
    }
    if (!yo) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* fila = new QToolButton(this);
    fila->setObjectName(QStringLiteral("personas-mi-estado"));
    fila->setAccessibleName(QStringLiteral("Mi estado, ") + mio->name);
    fila->setAutoRaise(true);
    fila->setCursor(Qt::PointingHandCursor);
    fila->setMinimumHeight(64);
    fila->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(16, 6, 16, 6);
    h->setSpacing(12);
    h->addWidget(_PersonAvatar(*yo, *mio, 22, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(etiquetaDeSeccion(QStringLiteral("Mi estado"), 15, QFont::Bold, c.texto, fila));
    QLabel* nombre = etiquetaDeSeccion(mio->name, 13, QFont::Normal, c.textoSecundario, fila);
    nombre->setObjectName(QStringLiteral("personas-mi-estado-nombre"));
    nombre->setTextFormat(Qt::PlainText);
    textos->addWidget(nombre);
    h->addLayout(textos, 1);
    auto* expandir = new QLabel(fila);
    expandir->setPixmap(icono("expand_more", RanuraDeColor::textoSecundario, fila).pixmap(24, 24));
    h->addWidget(expandir);
    // Clicks on the texts and the avatar must reach the row, so this runs after its last child has
    // been added.
    for (QWidget* w : fila->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The anchor is the grid and not the row, because the row is replaced whenever the status
    // changes.
    connect(fila, &QToolButton::clicked, this, [this] { Q_EMIT alCambiarMiEstado(this); });
    columna_->insertWidget(0, fila);
    miEstado_ = fila;
}

void _PeopleGrid::rehacerPaginas() {
    // The pointers belong to the old pages, so they are dropped before those pages are replaced.
    tiles_.clear();
    std::vector<QWidget*> paginas;
    const int cantidad = PaginasDeLaGrilla::cantidad(int(personas_.size()));
    for (int p = 0; p < cantidad; ++p) {
        auto* pagina = new QWidget;
        auto* malla = new QGridLayout(pagina);
        malla->setContentsMargins(12, 8, 12, 8);
        malla->setSpacing(0);
        // Equal stretch keeps the column widths the same on a page whose tiles don't fill a row.
        for (int c = 0; c < PaginasDeLaGrilla::kColumnas; ++c) malla->setColumnStretch(c, 1);
        for (int i = 0; i < PaginasDeLaGrilla::kPorPagina; ++i) {
            // With nine tiles to a page, tile 4 of page 1 is person 13 and sits in row 1, column
            // 1. The last page stops early: 11 people leave two tiles on it.
            const size_t indice = size_t(p) * PaginasDeLaGrilla::kPorPagina + i;
            if (indice >= personas_.size()) break;
            auto* tile = new _PersonTile(personas_[indice], pagina);
            // The id is copied because `personas_` is replaced on each rebuild while the tile may
            // live on.
            const QString id = personas_[indice].persona.userId;
            connect(tile, &QAbstractButton::clicked, this, [this, id] { abrirPersona(id); });
            malla->addWidget(tile, i / PaginasDeLaGrilla::kColumnas, i % PaginasDeLaGrilla::kColumnas, Qt::AlignTop);
            tiles_.push_back(tile);
        }
        // The row after the last tiles (9 / 3 = 3) takes the spare height, so the tiles stay at
        // the top.
        malla->setRowStretch(PaginasDeLaGrilla::kPorPagina / PaginasDeLaGrilla::kColumnas, 1);
        paginas.push_back(pagina);
    }
    paginas_->setPaginas(paginas);
    // The view decides which page it is on after the change, so the number is read back instead of
    // kept.
    _page_ = paginas_->paginaActual();
    ponerAlturas();
}

void _PeopleGrid::ponerAlturas() {
    const int alto = PaginasDeLaGrilla::altoDeFila(paginas_->height());
    for (_PersonTile* t : tiles_) t->setFixedHeight(alto);
}

// With three pages, page 0 has only the next arrow enabled and page 2 only the previous one.
void _PeopleGrid::mostrarPaginador() {
    const int cantidad = paginas();
    paginador_->setVisible(cantidad > 1);
    pagina_->setText(PaginasDeLaGrilla::texto(_page_, cantidad));
    anterior_->setEnabled(_page_ >= 1);
    siguiente_->setEnabled(_page_ < cantidad - 1);
}

// Looks the person up again by id, so the screen opens with the controller's current data; an id
// that is no longer listed opens nothing.
void _PeopleGrid::abrirPersona(const QString& userId) {
    for (const AvailabilityPerson& p : controller_.people()) {
        if (p.userId != userId) continue;
        _PersonScreen* pantalla = _abrirPersona(this, controller_, p);
        if (!pantalla) return;
        connect(pantalla, &_PersonScreen::alAbrirTarea, this, [this, pantalla](const MobileTask& t) {
            // The person's page closes before the task is announced, so that whatever opens next
            // does not lie beneath it.
            if (CapaModal* capa = CapaModal::de(pantalla)) capa->cerrar();
            Q_EMIT alAbrirTarea(t);
        });
        return;
    }
}

}  // namespace tolvan

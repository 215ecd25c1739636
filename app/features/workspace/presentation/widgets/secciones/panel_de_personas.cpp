/*
 * Lays out the wide people panel as a scrolling column: the own status card, a header with counts,
 * and a grid that makes cards just for the people near the view. A change in the controller runs
 * `reconstruir`, which prepares the list and then refreshes the card, the header, the empty state
 * and the grid in that order. The card and the header each keep a signature of what they were
 * built from and are built again when it differs; the grid finds its cards by user id. Scrolling
 * and resizing place the cards again without a rebuild. A tap goes from card to grid to
 * `abrirPersona`.
 */
#include "features/workspace/presentation/widgets/secciones/panel_de_personas.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "core/ui/vistas/cerca_de_la_vista.h"
#include "features/workspace/presentation/widgets/secciones/etiqueta_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/pantalla_de_persona.h"
#include "features/workspace/presentation/widgets/secciones/person_avatar.h"
#include "features/workspace/presentation/widgets/secciones/personas_vacias.h"

#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/punto_de_color.h"

#include <QFontMetrics>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace tolvan {

namespace {

// Half of the grid's margin on each side, which leaves the grid one whole margin narrower than the
// panel's body. `MallaDePersonas::resizeEvent` adds that margin back before it asks for the
// columns, so the two must change together.
constexpr int kMargenLateral = MallaDelPanel::kMargen / 2;
constexpr int kRadioDeTarjeta = 20;
constexpr int kAltoDeChip = 36;
constexpr int kAltoDeCabecera = 28;

// Joins the fields for comparing. The separator keeps their limits: without it, id "a" with name
// "bc" and id "ab" with name "c" would give the same text.
QString firmaDeOpcion(const AvailabilityOption& o) { return o.id + u'\x1f' + o.name + u'\x1f' + o.color; }

// A status chip: a dot (or an icon) and a name; the chosen one is filled with the dot's colour
// at 18 % and bordered in it, its label bold.
class ChipDeDisponibilidad final : public QAbstractButton {
public:
    struct Datos {
        QString texto;
        std::optional<QColor> punto;
        std::optional<NombreDeIcono> icono;
        bool elegida = false;
    };
    ChipDeDisponibilidad(Datos datos, QWidget* parent) : QAbstractButton(parent), datos_(std::move(datos)) {
        setText(datos_.texto);
        setAccessibleName(datos_.texto);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QFont f = font();
        f.setPixelSize(13);
        // The weight can stay fixed for the chip's life, because choosing another status changes
        // the card's signature and the chips are made anew.
        f.setWeight(datos_.elegida ? QFont::Bold : QFont::Medium);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Left margin 14, mark 10, gap 8 and right margin 14: a text 60 px wide gives a chip of
        // 106. `paintEvent` places the mark and the text with the same numbers, so a change here
        // has to be made there too.
        return {QFontMetrics(font()).horizontalAdvance(datos_.texto) + 14 + 10 + 8 + 14, kAltoDeChip};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tinta = datos_.punto.value_or(c.acento);
        QColor relleno = tinta;
        relleno.setAlphaF(0.18f);
        const QRect caja = rect().adjusted(0, 0, -1, -1);
        pintarPlacaRedondeada(p, caja, datos_.elegida ? tinta : c.divisor,
                              datos_.elegida ? QBrush(relleno) : QBrush(Qt::NoBrush), height() / 2.0);
        const QRectF marca(14, (height() - 10) / 2.0, 10, 10);
        if (datos_.icono) {
            // The icon takes the dot's box grown by 3 px each way, so it runs from x 11 to 27
            // while the text still starts at 32, as in the other chips.
            pintarIcono(p, *datos_.icono, marca.adjusted(-3, -3, 3, 3), c.acento);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(tinta);
            p.drawEllipse(marca);
        }
        p.setPen(isEnabled() ? c.texto : c.textoSecundario);
        p.setFont(font());
        p.drawText(rect().adjusted(14 + 10 + 8, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, datos_.texto);
    }

private:
    Datos datos_;
};

// `_ConteoEstado`: a small dot in the option's colour, its name and the count.
QWidget* conteoEstado(const ConteoDeEstado& conteo, const TolvanColors& c, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("conteo-") + conteo.opcion.id);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new PuntoDeColor(colorDeAnillo(c, conteo.opcion), 8, w), 0, Qt::AlignVCenter);
    QLabel* texto = etiquetaDeSeccion(conteo.opcion.name + u' ' + QString::number(conteo.cantidad), 13, QFont::Normal,
                                      c.textoSecundario, w);
    // Left to guess, a QLabel would read a name with tags in it as rich text; this shows it as it
    // is written.
    texto->setTextFormat(Qt::PlainText);
    h->addWidget(texto);
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    w->setFixedHeight(kAltoDeCabecera);
    return w;
}

// `_MiEstadoEscritorio`'s rounded surface block: my status on the left and the chips on the
// right, or the chips under it when the block is too narrow for both side by side.
class BloqueDeMiEstado final : public QWidget {
public:
    static constexpr int kAnchoDeAmbos = 640;
    explicit BloqueDeMiEstado(QWidget* parent) : QWidget(parent) {
        caja_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        caja_->setContentsMargins(16, 14, 16, 14);
        caja_->setSpacing(16);
    }
    QBoxLayout* caja() const { return caja_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // 640 px puts the parts side by side and 639 stacks them. The width alone decides, so the
        // extra height that stacking brings cannot turn the direction back.
        const auto direccion = width() >= kAnchoDeAmbos ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (caja_->direction() != direccion) caja_->setDirection(direccion);
    }
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        pintarPlacaRedondeada(p, rect().adjusted(0, 0, -1, -1), c.divisor, c.superficie, 16);
    }

private:
    QBoxLayout* caja_;
};

}  // namespace

// ---- _PersonaEscritorio ----

_PersonaEscritorio::_PersonaEscritorio(const PersonaMostrada& persona, QWidget* parent)
    : QAbstractButton(parent), persona_(persona) {
    setObjectName(QStringLiteral("persona-tarjeta-") + persona_.persona.userId);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(etiquetaDePersona(persona_.persona.name, persona_.opcion));
    mostrarAvatar();
}

void _PersonaEscritorio::mostrarAvatar() {
    datosDeAvatar_ =
        datosConAnillo(persona_.persona, persona_.opcion, kRadioDeTarjeta, AnilloDeAvatar{}, TolvanColorsX::colors(this));
    // The card paints an initial itself; a photo, which arrives later, is an avatar's own.
    const bool conFoto = datosDeAvatar_.imageUrl && !datosDeAvatar_.imageUrl->isEmpty();
    if (!conFoto) {
        delete avatar_;
        return;
    }
    if (avatar_) {
        avatar_->setDatos(datosDeAvatar_);
    } else {
        avatar_ = new UserAvatar(datosDeAvatar_, this);
        // The photo covers part of the button, so clicks on it have to pass through to the card.
        // The `show` below is needed because a child added to a parent already on screen stays
        // hidden until asked.
        avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar_->show();
    }
    avatar_->setGeometry(cajaDelAvatar());
}

QRect _PersonaEscritorio::cajaDelAvatar() const {
    // A radius of 20 gives a side of 40. The fixed card height is used instead of `height()`
    // because the constructor reaches this through `mostrarAvatar`, before the grid has given the
    // card its geometry.
    const int lado = static_cast<int>(std::lround(2 * datosDeAvatar_.radius));
    return {14, (MallaDelPanel::kAltoDeTarjeta - lado) / 2, lado, lado};
}

// Compares just what the card shows and returns false, with no repaint, when nothing of it
// changed. The person must be the one the card was made for: the object name and the grid's click
// handler keep the first user id.
bool _PersonaEscritorio::setPersona(const PersonaMostrada& persona) {
    const AvailabilityPerson& a = persona_.persona;
    const AvailabilityPerson& b = persona.persona;
    if (a.name == b.name && a.avatarUrl == b.avatarUrl &&
        firmaDeOpcion(persona_.opcion) == firmaDeOpcion(persona.opcion))
        return false;
    persona_ = persona;
    setAccessibleName(etiquetaDePersona(b.name, persona_.opcion));
    mostrarAvatar();
    // The cut texts are keyed by width and font, not by their content, so without this a new name
    // on a card of the same size would still draw the old one.
    textos_ = {};
    update();
    return true;
}

void _PersonaEscritorio::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pintarPlacaGuardada(p, rect().adjusted(0, 0, -1, -1), c.divisor, underMouse() ? c.superficieAlta : c.superficie, 14,
                        devicePixelRatioF());
    const QRect avatar = cajaDelAvatar();
    if (!avatar_)
        p.drawImage(avatar.topLeft(), UserAvatar::imagenDeRespaldo(datosDeAvatar_, UserAvatar::Contexto::de(this)));
    // `right()` is the last pixel inside the box, so a 40 px avatar at x 14 gives 53 + 12 = 65. On
    // a card 300 px wide the texts then get 300 - 65 - 24 - 16 = 195 px and end at 260, 4 px
    // before the chevron.
    const int x = avatar.right() + 12;
    const int chevron = 24;
    const int ancho = width() - x - chevron - 16;
    QFont nombre = font();
    nombre.setPixelSize(15);
    nombre.setWeight(QFont::DemiBold);
    QFont estado = font();
    estado.setPixelSize(12);
    const QFontMetrics mn(nombre);
    const QFontMetrics me(estado);
    const int alto = mn.height() + 2 + me.height();
    const int y = (height() - alto) / 2;
    // The texts are cut once per width and font, not at every paint.
    if (textos_.ancho != ancho || textos_.fuente != nombre.key()) {
        textos_ = {ancho, nombre.key(), mn.elidedText(persona_.persona.name, Qt::ElideRight, ancho),
                   me.elidedText(persona_.opcion.name, Qt::ElideRight, ancho)};
    }
    p.setFont(nombre);
    p.setPen(c.texto);
    p.drawText(QRect(x, y, ancho, mn.height()), Qt::AlignLeft | Qt::AlignVCenter, textos_.nombre);
    p.setFont(estado);
    p.setPen(c.textoSecundario);
    p.drawText(QRect(x, y + mn.height() + 2, ancho, me.height()), Qt::AlignLeft | Qt::AlignVCenter, textos_.estado);
    pintarIcono(p, "chevron_right", QRectF(width() - chevron - 12, (height() - chevron) / 2.0, chevron, chevron),
                c.textoSecundario);
}

// ---- MallaDePersonas ----

MallaDePersonas::MallaDePersonas(QWidget* vista, QWidget* parent) : QWidget(parent), vista_(vista) {
    setObjectName(QStringLiteral("personas-malla"));
}

void MallaDePersonas::setPersonas(std::vector<PersonaMostrada> personas) {
    const bool mismoOrden =
        personas.size() == personas_.size() && std::equal(personas.begin(), personas.end(), personas_.begin(),
                                                          [](const PersonaMostrada& a, const PersonaMostrada& b) {
                                                              return a.persona.userId == b.persona.userId;
                                                          });
    personas_ = std::move(personas);
    // The height counts the whole list, not the cards that exist, so the scroll bar covers people
    // whose cards have not been made yet.
    setFixedHeight(MallaDelPanel::alto(int(personas_.size()), columnas_));
    if (mismoOrden) {
        // Only the cards whose person or status changed repaint.
        for (const PersonaMostrada& p : personas_)
            if (auto it = tarjetas_.find(p.persona.userId); it != tarjetas_.end()) it->second->setPersona(p);
    }
    colocar();
}

QSize MallaDePersonas::sizeHint() const { return {width(), MallaDelPanel::alto(int(personas_.size()), columnas_)}; }

void MallaDePersonas::resizeEvent(QResizeEvent*) {
    const int columnas = MallaDelPanel::columnas(width() + MallaDelPanel::kMargen);
    // Fewer columns need more rows: ten people take four rows in three columns and five in two.
    // Setting the height can bring another resize, which stops here if the width still gives the
    // same columns.
    if (columnas != columnas_) {
        columnas_ = columnas;
        setFixedHeight(MallaDelPanel::alto(int(personas_.size()), columnas_));
    }
    colocar();
}

// Turns the strip of the grid near the view into a range of indexes, `ultima` excluded, then makes
// or updates the card of each person in it. It runs on each scroll step, so a card already in
// place costs a comparison of its data and of its geometry.
void MallaDePersonas::colocar() {
    const auto [desde, hasta] = franjaCercaDeLaVista(*this, vista_, {0, 0});
    const auto [primera, ultima] = MallaDelPanel::visibles(int(personas_.size()), columnas_, std::max(0, desde), hasta);
    std::set<QString> quedan;
    for (int i = primera; i < ultima; ++i) {
        const PersonaMostrada& p = personas_[i];
        // A new id gets an empty slot in the map, filled through this reference. User ids have to
        // be unique in the list: two entries with the same id would share one card, which would
        // end up at the later place.
        _PersonaEscritorio*& tarjeta = tarjetas_[p.persona.userId];
        if (!tarjeta) {
            tarjeta = new _PersonaEscritorio(p, this);
            const QString id = p.persona.userId;
            connect(tarjeta, &QAbstractButton::clicked, this, [this, id] { Q_EMIT alTocar(id); });
            tarjeta->show();
        } else {
            tarjeta->setPersona(p);
        }
        const QRect caja = MallaDelPanel::tarjeta(i, columnas_, width());
        if (tarjeta->geometry() != caja) tarjeta->setGeometry(caja);
        quedan.insert(p.persona.userId);
    }
    soltarLasDemas(tarjetas_, quedan);
}

// ---- _DesktopPeoplePanel ----

_DesktopPeoplePanel::_DesktopPeoplePanel(MobileWorkspaceController& controller, QWidget* parent)
    : QScrollArea(parent), controller_(controller) {
    setObjectName(QStringLiteral("personas-escritorio"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* cuerpo = new QWidget(this);
    cuerpo->setAutoFillBackground(false);
    columna_ = new QVBoxLayout(cuerpo);
    columna_->setContentsMargins(kMargenLateral, 16, kMargenLateral, 24);
    columna_->setSpacing(16);
    malla_ = new MallaDePersonas(viewport(), cuerpo);
    connect(malla_, &MallaDePersonas::alTocar, this, &_DesktopPeoplePanel::abrirPersona);
    columna_->addWidget(malla_);
    columna_->addStretch(1);
    setWidget(cuerpo);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, malla_, &MallaDePersonas::colocar);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &_DesktopPeoplePanel::reconstruir);
    reconstruir();
}

void _DesktopPeoplePanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A change of height alone does not resize the grid, yet a taller view uncovers more rows, so
    // the cards are placed from here as well.
    malla_->colocar();
}

void _DesktopPeoplePanel::reconstruir() {
    const MobileWorkspaceController& c = controller_;
    preparacion_ = prepararPanel(c.people(), [&c](const AvailabilityPerson& p) { return c.shown(p); });
    // Goes before the header, whose place in the column depends on whether the status card exists.
    rehacerMiEstado();
    rehacerCabecera();
    const bool nadie = preparacion_.personas.empty();
    if (nadie && !vacio_) {
        // Made when first needed: a panel with people never shows it.
        vacio_ = new _PeopleEmpty(widget());
        vacio_->setFixedHeight(320);
        connect(vacio_, &_PeopleEmpty::onNuevoChat, this, &_DesktopPeoplePanel::onNuevoChat);
        columna_->insertWidget(columna_->indexOf(malla_), vacio_);
    }
    if (vacio_) {
        vacio_->setLoading(c.loading());
        vacio_->setVisible(nadie);
    }
    malla_->setVisible(!nadie);
    malla_->setPersonas(preparacion_.personas);
}

// Long: one straight build of the own status card, made again only when what it shows changed, top
// to bottom in the order it shows.
void _DesktopPeoplePanel::rehacerMiEstado() {
    const MobileWorkspaceController& c = controller_;
    const std::optional<AvailabilityPerson> yo = c.me();
    // Holds whatever the card draws from, the saving flag included: when a save starts, the final
    // mark of the own status goes from 0 to 1 and the card is made again with its chips disabled,
    // then once more when it ends. With no own person the signature is empty, the old card goes
    // and none replaces it.
    QString firma;
    std::optional<AvailabilityOption> mio;
    if (yo) {
        mio = c.shown(*yo);
        firma = yo->userId + u'\x1e' + yo->name + u'\x1e' + yo->avatarUrl.value_or(QString()) + u'\x1e' +
                firmaDeOpcion(*mio) + (c.saving() ? u'1' : u'0');
        for (const AvailabilityOption& o : c.options()) firma += u'\x1e' + firmaDeOpcion(o) + (o.custom ? u'1' : u'0');
    }
    if (miEstado_ && firma == firmaDeMiEstado_) return;
    firmaDeMiEstado_ = firma;
    if (miEstado_) {
        miEstado_->hide();
        // `deleteLater` keeps the old card alive until the event loop gets to it, so that a
        // rebuild started from inside a chip's click does not destroy that chip midway. Until then
        // both cards exist, and clearing the names makes a search by name find the new one.
        miEstado_->setObjectName(QString());
        for (QWidget* w : miEstado_->findChildren<QWidget*>()) w->setObjectName(QString());
        miEstado_->deleteLater();
        miEstado_ = nullptr;
    }
    if (!yo) return;
    const TolvanColors colores = TolvanColorsX::colors(this);
    auto* bloque = new BloqueDeMiEstado(widget());
    bloque->setObjectName(QStringLiteral("mi-estado-escritorio"));
    QBoxLayout* partes = bloque->caja();
    auto* izquierda = new QWidget(bloque);
    izquierda->setMinimumWidth(220);
    izquierda->setMaximumWidth(320);
    auto* h = new QHBoxLayout(izquierda);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(_PersonAvatar(*yo, *mio, 24, izquierda));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(etiquetaDeSeccion(QStringLiteral("Mi estado"), 16, QFont::Bold, colores.texto, izquierda));
    // Made empty because the text is cut with the label's own font, known once it exists. The
    // limit is a fixed 240 px, since the layout has not given the label a width yet.
    QLabel* asi = etiquetaDeSeccion(QString(), 13, QFont::Normal, colores.textoSecundario, izquierda);
    asi->setObjectName(QStringLiteral("mi-estado-escritorio-visto"));
    asi->setTextFormat(Qt::PlainText);
    asi->setText(QFontMetrics(asi->font()).elidedText(QStringLiteral("Así te ven: ") + mio->name, Qt::ElideRight, 240));
    textos->addWidget(asi);
    h->addLayout(textos, 1);
    izquierda->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    partes->addWidget(izquierda, 0, Qt::AlignTop);
    std::vector<QWidget*> chips;
    const bool libre = !c.saving();
    bool hayPropias = false;
    for (const AvailabilityOption& o : c.options()) {
        hayPropias = hayPropias || o.custom;
        const bool elegida = o.id == mio->id;
        auto* chip = new ChipDeDisponibilidad(
            {o.name, colorDeAnillo(colores, o, colores.superficie), std::nullopt, elegida}, nullptr);
        chip->setObjectName(QStringLiteral("estado-elegir-") + o.id);
        chip->setToolTip(ayudaDeBotonDeEstado(o, elegida));
        chip->setEnabled(libre);
        // Copied for the handler, which runs long after the loop; a reference to `o` would be left
        // dangling.
        const QString id = o.id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            if (!controller_.saving()) controller_.selectAvailability(id);
        });
        chips.push_back(chip);
    }
    auto* nuevo =
        new ChipDeDisponibilidad({QStringLiteral("Nuevo estado"), std::nullopt, NombreDeIcono("add"), false}, nullptr);
    nuevo->setObjectName(QStringLiteral("estado-nuevo"));
    nuevo->setEnabled(libre);
    connect(nuevo, &QAbstractButton::clicked, this, &_DesktopPeoplePanel::alNuevoEstado);
    chips.push_back(nuevo);
    if (hayPropias) {
        auto* gestionar = new QPushButton(QStringLiteral("Editar mis estados"));
        gestionar->setObjectName(QStringLiteral("estado-gestionar"));
        gestionar->setIcon(icono("settings", RanuraDeColor::acento, bloque));
        gestionar->setFlat(true);
        gestionar->setCursor(Qt::PointingHandCursor);
        gestionar->setMinimumHeight(kAltoDeChip);
        gestionar->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none;"
                                                " padding: 0 8px; }")
                                     .arg(colores.acento.name()));
        // The button passed along belongs to this card and goes with it at the next rebuild, so a
        // receiver must not keep the pointer.
        connect(gestionar, &QPushButton::clicked, this, [this, gestionar] { Q_EMIT alEditarMisEstados(gestionar); });
        chips.push_back(gestionar);
    }
    QWidget* fila = filaDeOpciones(chips, false, bloque);
    fila->setObjectName(QStringLiteral("mi-estado-escritorio-estados"));
    partes->addWidget(fila, 1, Qt::AlignVCenter);
    columna_->insertWidget(0, bloque);
    miEstado_ = bloque;
}

void _DesktopPeoplePanel::rehacerCabecera() {
    // The same options keep their widgets and only change their texts and their order, so
    // that the grid below does not move: one person's change of status can reorder the
    // counts, which follow the people's order.
    QStringList firmas;
    for (const ConteoDeEstado& k : preparacion_.conteos) firmas.push_back(firmaDeOpcion(k.opcion));
    // Sorting makes the signature ignore the order of the counts: the same two options swapped
    // give the same text and keep their widgets. The amounts are left out too, since a new amount
    // is only a change of text.
    firmas.sort();
    const QString firma = firmas.join(u'\x1e');
    const QString titulo = QStringLiteral("Personas · ") + QString::number(preparacion_.personas.size());
    if (cabecera_ && firma == firmaDeCabecera_) {
        cabecera_->findChild<QLabel*>(QStringLiteral("personas-titulo"))->setText(titulo);
        QLayout* fila = cabecera_->layout();
        // An equal signature means each option here already has its widget, found by the name
        // `conteoEstado` gave it, and that its colour is unchanged. The title never leaves the row
        // and so stays first: from title, A, B to the order B, A, moving B leaves the row as it
        // was and moving A gives title, B, A.
        for (const ConteoDeEstado& k : preparacion_.conteos) {
            auto* conteo = cabecera_->findChild<QWidget*>(QStringLiteral("conteo-") + k.opcion.id);
            conteo->findChild<QLabel*>()->setText(k.opcion.name + u' ' + QString::number(k.cantidad));
            // Taken out and put back at the end, one after another: the row ends in the
            // counts' new order.
            fila->removeWidget(conteo);
            fila->addWidget(conteo);
        }
        return;
    }
    firmaDeCabecera_ = firma;
    if (cabecera_) {
        cabecera_->hide();
        for (QWidget* w : cabecera_->findChildren<QWidget*>()) w->setObjectName(QString());
        cabecera_->deleteLater();
    }
    const TolvanColors colores = TolvanColorsX::colors(this);
    std::vector<QWidget*> partes;
    QLabel* rotulo = etiquetaDeSeccion(titulo, 18, QFont::Bold, colores.texto, nullptr);
    rotulo->setObjectName(QStringLiteral("personas-titulo"));
    rotulo->setFixedHeight(kAltoDeCabecera);
    partes.push_back(rotulo);
    for (const ConteoDeEstado& k : preparacion_.conteos) partes.push_back(conteoEstado(k, colores, nullptr));
    cabecera_ = filaDeOpciones(partes, false, widget());
    cabecera_->setObjectName(QStringLiteral("personas-cabecera"));
    // Second when the status card is there, first otherwise. A card that appears later is inserted
    // at 0 and pushes the header down, so the order holds without moving it.
    columna_->insertWidget(miEstado_ ? 1 : 0, cabecera_);
}

void _DesktopPeoplePanel::abrirPersona(const QString& userId) {
    // The person is looked up by id at the tap, so the screen opens with the controller's present
    // data and not the card's copy. If the id is no longer in the list, nothing opens.
    for (const AvailabilityPerson& p : controller_.people()) {
        if (p.userId != userId) continue;
        _PersonScreen* pantalla = _openPerson(this, controller_, p);
        if (!pantalla) return;
        connect(pantalla, &_PersonScreen::alAbrirTarea, this, [this, pantalla](const MobileTask& t) {
            // The task opens where the main screen shows it: the person goes first.
            if (CapaModal* capa = CapaModal::de(pantalla)) capa->cerrar();
            Q_EMIT alAbrirTarea(t);
        });
        return;
    }
}

}  // namespace tolvan

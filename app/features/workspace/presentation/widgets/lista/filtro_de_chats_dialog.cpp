/*
 * Builds two cards, one that creates or edits a chat filter and one that orders the bar, and the
 * functions that open them and wait. Each card works on its own copy of the data and, on saving,
 * closes its modal layer with a QVariantMap. The opening function turns that map back into a typed
 * value, so the map's keys must match on both sides; a layer closed without a value gives nullopt.
 * Neither card changes the controller: the caller does that with the result.
 */
#include "features/workspace/presentation/widgets/lista/filtro_de_chats_dialog.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/emoji/campo_con_emojis.h"
#include "core/ui/emoji/frente_de_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tolvan {
namespace {

constexpr int kAltoDeCampo = 44;

// Starts from the label's own font, so only the size and the weight change and the family stays.
QLabel* etiqueta(const QString& texto, int px, bool negrita, QWidget* padre, bool secundaria = false) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(negrita);
    l->setFont(f);
    if (secundaria) l->setProperty("estilo", QStringLiteral("secundario"));
    return l;
}

// The key becomes the object name and the visible text also serves as the accessible name.
QPushButton* boton(const QString& texto, const QString& clave, const QString& estilo, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(clave);
    b->setAccessibleName(texto);
    b->setProperty("estilo", estilo);
    b->setMinimumHeight(44);
    return b;
}

}  // namespace

// ---- Create or edit a filter ----

// Long: one straight build of the dialog: the name field, the contacts with their boxes and the
// buttons, top to bottom in the order it shows.
FiltroDeChatsDialog::FiltroDeChatsDialog(std::vector<ContactoDeFiltro> contactos, QString nombreInicial,
                                         QStringList idsIniciales, bool editando, QWidget* parent)
    : QWidget(parent), contactos_(std::move(contactos)), nombreValido_(nombreInicial) {
    setObjectName(QStringLiteral("filtro-dialogo"));
    // Repeated ids are dropped and the first of each keeps its place, so that the count under the
    // name is of distinct contacts.
    for (const QString& id : idsIniciales)
        if (!elegidos_.contains(id)) elegidos_ << id;
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(10);
    columna->addWidget(
        etiqueta(editando ? QStringLiteral("Editar filtro") : QStringLiteral("Nuevo filtro"), 20, true, this));

    columna->addWidget(etiqueta(QStringLiteral("Nombre del filtro"), 12, false, this, true));
    auto* filaNombre = new QHBoxLayout;
    nombre_ = new QLineEdit(nombreInicial, this);
    nombre_->setObjectName(QStringLiteral("filtro-nombre"));
    nombre_->setAccessibleName(QStringLiteral("Nombre del filtro"));
    nombre_->setPlaceholderText(QStringLiteral("Por ejemplo, Obra Centro o Proveedores"));
    nombre_->setMinimumHeight(kAltoDeCampo);
    // textEdited fires for the user's edits and not for setText, so the corrections made in here
    // do not call this handler again. For the same reason code that sets the name itself has to
    // update nombreValido_ and call redibujar, as insertarEmoji does.
    connect(nombre_, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // At most 30 characters; a longer edit is undone.
        if (contarCaracteres(texto) > kMaximoDelNombreDeFiltro) {
            // The cursor stands where the rejected edit left it, which may lie past the end of the
            // restored name. With 30 plain letters, typing one more at the end leaves it at 31 and
            // it is brought back to 30.
            const int cursor = std::min(nombre_->cursorPosition(), static_cast<int>(nombreValido_.size()));
            nombre_->setText(nombreValido_);
            nombre_->setCursorPosition(cursor);
            return;
        }
        // The first letter of the name is capitalised.
        if (texto.size() == 1 && texto.at(0).isLower()) {
            nombre_->setText(texto.toUpper());
        }
        // Read from the field and not from texto, which still holds the small letter after the
        // line above.
        nombreValido_ = nombre_->text();
        redibujar();
    });
    filaNombre->addWidget(nombre_, 1);
    auto* emoji = new QToolButton(this);
    botonDeEmoji_ = emoji;
    emoji->setObjectName(QStringLiteral("filtro-emoji"));
    emoji->setIcon(icono("add_reaction", RanuraDeColor::textoSecundario, emoji));
    emoji->setIconSize(QSize(20, 20));
    emoji->setToolTip(QStringLiteral("Agregar un emoji"));
    emoji->setAccessibleName(QStringLiteral("Agregar un emoji"));
    emoji->setMinimumSize(44, 44);
    connect(emoji, &QToolButton::clicked, this, &FiltroDeChatsDialog::elegirEmoji);
    filaNombre->addWidget(emoji);
    columna->addLayout(filaNombre);

    auto* filaContactos = new QHBoxLayout;
    filaContactos->addWidget(etiqueta(QStringLiteral("Contactos"), 14, true, this), 1);
    cuantos_ = etiqueta(QString(), 12, false, this, true);
    cuantos_->setObjectName(QStringLiteral("filtro-cuantos"));
    filaContactos->addWidget(cuantos_);
    columna->addLayout(filaContactos);
    busqueda_ = new QLineEdit(this);
    busqueda_->setObjectName(QStringLiteral("filtro-buscar"));
    busqueda_->setAccessibleName(QStringLiteral("Buscar contacto"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar contacto"));
    // The program's one field: the name's stadium (a shorter field loses its rounded ends to
    // the style), with the search icon before the text.
    busqueda_->setMinimumHeight(kAltoDeCampo);
    busqueda_->addAction(icono("search", RanuraDeColor::textoSecundario, busqueda_), QLineEdit::LeadingPosition);
    // Each change of the search text fills the list again; the choice is kept in elegidos_, so it
    // does not depend on which rows show.
    connect(busqueda_, &QLineEdit::textChanged, this, &FiltroDeChatsDialog::llenarContactos);
    columna->addWidget(busqueda_);
    lista_ = new QListWidget(this);
    lista_->setObjectName(QStringLiteral("filtro-contactos"));
    lista_->setAccessibleName(QStringLiteral("Contactos"));
    lista_->setMaximumHeight(320);
    lista_->setMinimumHeight(160);
    lista_->setFrameShape(QFrame::NoFrame);
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    // A click anywhere on a contact's row flips its box.
    connect(lista_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // toggle() emits toggled, so a click on the row reaches alternar by the same path as a
        // click on the box.
        if (QWidget* fila = lista_->itemWidget(item))
            if (auto* casilla = fila->findChild<QCheckBox*>()) casilla->toggle();
    });
    columna->addWidget(lista_, 1);
    sinContactos_ = etiqueta(QString(), 13, false, this, true);
    sinContactos_->setAlignment(Qt::AlignCenter);
    columna->addWidget(sinContactos_);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch(1);
    auto* cancelar =
        boton(QStringLiteral("Cancelar"), QStringLiteral("filtro-cancelar"), QStringLiteral("texto"), this);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        // Closing without a value is what mostrarFiltroDeChats reads as a cancel.
        if (auto* capa = CapaModal::de(this)) capa->cerrar();
    });
    acciones->addWidget(cancelar);
    guardar_ = boton(editando ? QStringLiteral("Guardar") : QStringLiteral("Crear filtro"),
                     QStringLiteral("filtro-guardar"), QStringLiteral("relleno"), this);
    connect(guardar_, &QPushButton::clicked, this, &FiltroDeChatsDialog::guardar);
    acciones->addWidget(guardar_);
    columna->addLayout(acciones);
    // Comes after the counter, the empty-list label and the save button are made, because it ends
    // in redibujar and sets all three.
    llenarContactos();
    if (!editando) nombre_->setFocus();
}

void FiltroDeChatsDialog::insertarEmoji(const QString& emoji) {
    // Without a selection the range is empty and sits at the cursor. With two letters selected
    // from position 1 it runs from 1 to 3.
    ValorDeTexto valor{nombre_->text(), nombre_->cursorPosition(), nombre_->cursorPosition()};
    if (nombre_->hasSelectedText()) {
        valor.inicio = nombre_->selectionStart();
        valor.fin = nombre_->selectionStart() + nombre_->selectedText().size();
    }
    const std::optional<ValorDeTexto> nuevo = insertarEnNombre(valor, emoji);
    // No value means that the emoji does not go in, and the name stays as it was.
    if (!nuevo) return;
    nombre_->setText(nuevo->texto);
    nombre_->setCursorPosition(nuevo->fin);
    // setText does not emit textEdited, so the last valid name and the save button are brought up
    // to date here.
    nombreValido_ = nuevo->texto;
    redibujar();
}

QWidget* FiltroDeChatsDialog::elegirEmoji() {
    // The shared picker in an adaptive menu anchored to the emoji button; it stays open, so
    // several emoji can go in one after the other.
    QPointer<FiltroDeChatsDialog> yo(this);
    QPointer<QWidget> selector;
    OpcionesDeMenuAdaptativo opciones;
    opciones.ancla = botonDeEmoji_;
    // The same height as the picker's fixed one below; change the two together.
    opciones.alto = 340;
    opciones.backgroundColor = TolvanColorsX::colors(this).superficie;
    auto menu = mostrarMenuAdaptativo(
        this,
        [yo, &selector](QWidget* tarjeta) -> QWidget* {
            auto* s = new FrenteDeEmojis(tarjeta);
            s->setFixedHeight(340);
            // The handlers reach the dialog through a QPointer, so a picker that outlives it does
            // nothing.
            QObject::connect(s, &FrenteDeEmojis::emojiElegido, s, [yo](const QString& e) {
                if (yo) yo->insertarEmoji(e);
            });
            QObject::connect(s, &FrenteDeEmojis::borrarPedido, s, [yo] {
                if (yo) borrarAntesDelCursor(yo->campoDeNombre());
            });
            selector = s;
            return s;
        },
        360, opciones);
    return selector;
}

// Setting a contact to the state it already has leaves the list as it is: it is added only when
// absent, which keeps elegidos_ free of repeats.
void FiltroDeChatsDialog::alternar(const QString& clave, bool elegido) {
    if (elegido && !elegidos_.contains(clave)) elegidos_ << clave;
    if (!elegido) elegidos_.removeAll(clave);
    redibujar();
}

// Builds the rows again from contactos_ and the search text. The ticks come from elegidos_, so a
// contact that was chosen and then hidden by a search stays chosen and shows its tick when it
// comes back.
void FiltroDeChatsDialog::llenarContactos() {
    const QSignalBlocker bloqueo(lista_);
    lista_->clear();
    const std::vector<int> listados = contactosListados(contactos_, busqueda_->text());
    // The numbers are positions in contactos_, not contacts.
    for (const int i : listados) {
        const ContactoDeFiltro& c = contactos_[static_cast<size_t>(i)];
        auto* item = new QListWidgetItem(lista_);
        item->setData(Qt::UserRole, c.clave);
        item->setData(Qt::AccessibleTextRole, c.name);
        // Enabled is enough for itemClicked; without the selectable flag the row does not
        // highlight.
        item->setFlags(Qt::ItemIsEnabled);
        // A list does not take a row's height from the widget set on it, so the height is given
        // here; 0 leaves the width to the list.
        item->setSizeHint(QSize(0, 56));
        lista_->setItemWidget(item, filaDeContacto(c));
    }
    const bool vacia = listados.empty();
    sinContactos_->setVisible(vacia);
    // Two ways to be empty: no contacts at all, or contacts that the search leaves out.
    sinContactos_->setText(contactos_.empty() ? QStringLiteral("Todavía no tenés contactos.")
                                              : QStringLiteral("Nadie se llama así."));
    redibujar();
}

// The face, the name with its info line under it, and the box at the end.
QWidget* FiltroDeChatsDialog::filaDeContacto(const ContactoDeFiltro& c) {
    auto* fila = new QWidget(lista_);
    fila->setObjectName(QStringLiteral("filtro-contacto-") + c.clave);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(4, 4, 8, 4);
    h->setSpacing(12);
    DatosDeAvatar datos;
    datos.radius = 16;
    datos.imageUrl = ApiConfig::mediaUrl(c.avatarUrl);
    h->addWidget(UserAvatar::fromName(c.name, datos, fila));
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addStretch(1);
    auto* nombre = etiqueta(c.name, 14, false, fila);
    nombre->setObjectName(QStringLiteral("filtro-contacto-nombre"));
    textos->addWidget(nombre);
    // Without an info line the name stands alone, centred by the stretches above and below it.
    if (!c.info.isEmpty()) {
        auto* info = etiqueta(c.info, 12, false, fila, true);
        info->setObjectName(QStringLiteral("filtro-contacto-info"));
        textos->addWidget(info);
    }
    textos->addStretch(1);
    h->addLayout(textos, 1);
    auto* casilla = new QCheckBox(fila);
    casilla->setObjectName(QStringLiteral("filtro-tilde-") + c.clave);
    casilla->setAccessibleName(c.name);
    // Set before the connection below, so restoring a tick does not count as a choice by the user.
    casilla->setChecked(elegidos_.contains(c.clave));
    connect(casilla, &QCheckBox::toggled, this, [this, clave = c.clave](bool elegido) { alternar(clave, elegido); });
    h->addWidget(casilla);
    return fila;
}

// Has to run after each change to the name or to the choice, since the counter and the save button
// do not follow them by themselves.
void FiltroDeChatsDialog::redibujar() {
    cuantos_->setText(textoDeElegidos(static_cast<int>(elegidos_.size())));
    guardar_->setEnabled(puedeGuardarFiltro(nombre_->text(), elegidos_));
}

// Applies the same rule as the save button, so a call that does not come from the button gets
// nullopt for a filter that cannot be saved. The name is returned without the spaces around it.
std::optional<DatosDeFiltro> FiltroDeChatsDialog::resultado() const {
    if (!puedeGuardarFiltro(nombre_->text(), elegidos_)) return std::nullopt;
    return DatosDeFiltro{nombre_->text().trimmed(), miembrosAGuardar(contactos_, elegidos_)};
}

void FiltroDeChatsDialog::guardar() {
    const std::optional<DatosDeFiltro> datos = resultado();
    if (!datos) return;
    if (auto* capa = CapaModal::de(this))
        capa->cerrar(
            QVariantMap{{QStringLiteral("nombre"), datos->nombre}, {QStringLiteral("miembros"), datos->miembros}});
}

// ---- Order the bar ----

bool ListaDeOrden::esAsa(const QPoint& punto) const {
    // The point is in the viewport's coordinates. The row's widget is a child of the viewport and
    // the handle a child of the row, so the point is mapped to the row before it is compared with
    // the handle's geometry. Below the last row there is no item and the answer is false. The cast
    // is there because itemWidget takes a non-const item.
    const QListWidgetItem* item = itemAt(punto);
    QWidget* fila = item ? itemWidget(const_cast<QListWidgetItem*>(item)) : nullptr;
    if (!fila) return false;
    const QWidget* asa = fila->findChild<QWidget*>(QStringLiteral("orden-asa"));
    return asa && asa->isVisible() && asa->geometry().contains(fila->mapFrom(viewport(), punto));
}

void ListaDeOrden::mousePressEvent(QMouseEvent* e) {
    // Decided at the press, because a drag starts only later, when the mouse has moved and may
    // have left the handle. Each press sets it anew, so an earlier one does not carry over.
    desdeElAsa_ = e->button() == Qt::LeftButton && esAsa(e->position().toPoint());
    QListWidget::mousePressEvent(e);
}

void ListaDeOrden::startDrag(Qt::DropActions acciones) {
    // A drag that began elsewhere on the row is refused here, which leaves the handle as the only
    // way to move a filter with the mouse.
    if (!desdeElAsa_) return;
    QListWidget::startDrag(acciones);
}

// orden_ is the dialog's working copy of the bar. Dragging, removing, putting back and undoing
// change only it, and redibujar shows it, so cancelling has nothing to revert.
OrdenarFiltrosDialog::OrdenarFiltrosDialog(WorkspaceController& controlador, QWidget* parent)
    : QWidget(parent), controlador_(&controlador), orden_(controlador.clavesDeLaBarra()) {
    setObjectName(QStringLiteral("orden-dialogo"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(10);
    columna->addWidget(etiqueta(QStringLiteral("Ordenar filtros"), 20, true, this));
    auto* pista = etiqueta(QStringLiteral("Arrastrá para cambiar el orden. \"Todos\" va siempre primero."), 13, false,
                           this, true);
    pista->setWordWrap(true);
    columna->addWidget(pista);
    auto* todos = etiqueta(QStringLiteral("Todos"), 14, false, this);
    todos->setEnabled(false);
    todos->setMinimumHeight(40);
    columna->addWidget(todos);
    lista_ = new ListaDeOrden(this);
    lista_->setObjectName(QStringLiteral("orden-lista"));
    lista_->setAccessibleName(QStringLiteral("Filtros de la barra"));
    lista_->setDragDropMode(QAbstractItemView::InternalMove);
    lista_->setDefaultDropAction(Qt::MoveAction);
    lista_->setMaximumHeight(320);
    lista_->setFrameShape(QFrame::NoFrame);
    connect(lista_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int desde, int, const QModelIndex&, int hasta) {
                // Qt gives the destination as the row before which the item lands, counted before
                // the item is taken out. Moving the first of three to the end gives desde 0 and
                // hasta 3, and mover receives them just so.
                orden_.mover(desde, hasta);
                // Queued because redibujar clears the list, which must not happen while its model
                // is still announcing the move.
                QMetaObject::invokeMethod(this, &OrdenarFiltrosDialog::redibujar, Qt::QueuedConnection);
            });
    columna->addWidget(lista_, 1);
    soloTodos_ = etiqueta(QStringLiteral("Solo queda \"Todos\"."), 13, false, this, true);
    columna->addWidget(soloTodos_);
    secciones_ = new QWidget(this);
    columnaDeSecciones_ = new QVBoxLayout(secciones_);
    columnaDeSecciones_->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(secciones_);
    auto* acciones = new QHBoxLayout;
    acciones->addStretch(1);
    auto* cancelar = boton(QStringLiteral("Cancelar"), QStringLiteral("orden-cancelar"), QStringLiteral("texto"), this);
    connect(cancelar, &QPushButton::clicked, this, [this] {
        if (auto* capa = CapaModal::de(this)) capa->cerrar();
    });
    acciones->addWidget(cancelar);
    auto* guardar = boton(QStringLiteral("Guardar"), QStringLiteral("orden-guardar"), QStringLiteral("relleno"), this);
    connect(guardar, &QPushButton::clicked, this, [this] {
        // The deletions travel as a QStringList so that mostrarOrdenarFiltros can read them back
        // with toStringList.
        const BarraDeFiltros r = orden_.resultado();
        if (auto* capa = CapaModal::de(this))
            capa->cerrar(QVariantMap{{QStringLiteral("orden"), r.orden},
                                     {QStringLiteral("borrar"), QStringList(r.borrar.begin(), r.borrar.end())}});
    });
    acciones->addWidget(guardar);
    columna->addLayout(acciones);
    // Last, since it fills the list and the sections made above.
    redibujar();
}

QString OrdenarFiltrosDialog::etiquetaDe(const QString& clave) const {
    // With the controller gone the label is empty instead of reading through a null pointer.
    return controlador_ ? controlador_->nombreDeFiltro(clave) : QString();
}

// Makes the rows and the sections again from orden_, which is the only state: after a change to
// orden_ this has to run or the screen shows the old order. The list's own signals are blocked
// meanwhile.
void OrdenarFiltrosDialog::redibujar() {
    const QSignalBlocker bloqueo(lista_);
    lista_->clear();
    for (const QString& clave : orden_.orden()) {
        auto* item = new QListWidgetItem(lista_);
        item->setData(Qt::UserRole, clave);
        item->setSizeHint(QSize(0, 52));
        auto* fila = new QWidget(lista_);
        fila->setObjectName(QStringLiteral("orden-") + clave);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(4, 2, 4, 2);
        // The handle: a drag icon centred in a 32 × 44 grip.
        auto* asa = new QWidget(fila);
        asa->setObjectName(QStringLiteral("orden-asa"));
        asa->setToolTip(QStringLiteral("Arrastrá para moverlo"));
        asa->setCursor(Qt::OpenHandCursor);
        asa->setMinimumSize(32, 44);
        auto* centroDelAsa = new QHBoxLayout(asa);
        centroDelAsa->setContentsMargins(0, 0, 0, 0);
        centroDelAsa->addWidget(new VistaDeIcono("drag_indicator", 20, RanuraDeColor::textoSecundario, asa), 0,
                                Qt::AlignCenter);
        h->addWidget(asa);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        textos->addWidget(etiqueta(etiquetaDe(clave), 14, false, fila));
        // The same test decides this caption and, below, the icon and the tooltip: an own filter
        // is deleted, an app entry only leaves the bar.
        textos->addWidget(
            etiqueta(OrdenDeFiltros::esPropio(clave) ? QStringLiteral("Tuyo") : QStringLiteral("De la app"), 12, false,
                     fila, true));
        h->addLayout(textos, 1);
        auto* quitar = new QToolButton(fila);
        const bool propio = OrdenDeFiltros::esPropio(clave);
        quitar->setObjectName(QStringLiteral("orden-quitar-") + clave);
        quitar->setIcon(icono(propio ? NombreDeIcono("delete_outline") : NombreDeIcono("remove_circle_outline"),
                              RanuraDeColor::textoSecundario, quitar));
        quitar->setIconSize(QSize(20, 20));
        quitar->setToolTip(propio ? QStringLiteral("Borrar filtro") : QStringLiteral("Sacar de la barra"));
        quitar->setAccessibleName(quitar->toolTip());
        quitar->setMinimumSize(44, 44);
        // The key is captured by value because the handler outlives the loop.
        connect(quitar, &QToolButton::clicked, this, [this, clave] {
            orden_.quitar(clave);
            // The button that was clicked belongs to a row that redibujar deletes, so the redraw
            // waits until the click has been dealt with.
            QMetaObject::invokeMethod(this, &OrdenarFiltrosDialog::redibujar, Qt::QueuedConnection);
        });
        h->addWidget(quitar);
        lista_->setItemWidget(item, fila);
    }
    lista_->setVisible(!orden_.orden().isEmpty());
    soloTodos_->setVisible(orden_.orden().isEmpty());
    // Title labels and chip rows are deleted along with their layout items, which do not own them;
    // otherwise the old sections would stay on screen.
    while (QLayoutItem* item = columnaDeSecciones_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Adds a title and a row of chips for one group of keys, or nothing for an empty group. The
    // flag picks both the text and the action: a filter called Obra reads ↶ Deshacer "Obra" when
    // it is marked for deletion and "+ Obra" when it can be put back.
    auto seccion = [this](const QString& titulo, const QStringList& claves, const QString& prefijo, bool deshacer) {
        if (claves.isEmpty()) return;
        columnaDeSecciones_->addWidget(etiqueta(titulo, 12, false, secciones_, true));
        auto* fila = new QWidget(secciones_);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        for (const QString& clave : claves) {
            const QString texto = deshacer ? QStringLiteral("↶ Deshacer \"%1\"").arg(etiquetaDe(clave))
                                           : QStringLiteral("+ ") + etiquetaDe(clave);
            auto* chip = boton(texto, prefijo + clave, QStringLiteral("chip"), fila);
            connect(chip, &QPushButton::clicked, this, [this, clave, deshacer] {
                if (deshacer) {
                    orden_.deshacer(clave);
                } else {
                    orden_.poner(clave);
                }
                // Queued for the same reason as above: the clicked chip is deleted in the redraw.
                QMetaObject::invokeMethod(this, &OrdenarFiltrosDialog::redibujar, Qt::QueuedConnection);
            });
            h->addWidget(chip);
        }
        h->addStretch(1);
        columnaDeSecciones_->addWidget(fila);
    };
    seccion(QStringLiteral("Para volver a poner"), orden_.paraVolverAPoner(), QStringLiteral("orden-poner-"), false);
    seccion(QStringLiteral("Se van a borrar al guardar"), orden_.aBorrar(), QStringLiteral("orden-deshacer-"), true);
}

// ---- Opening them ----

QCoro::Task<std::optional<DatosDeFiltro>> mostrarFiltroDeChats(QWidget* contexto,
                                                               std::vector<ContactoDeFiltro> contactos,
                                                               QString nombreInicial, QStringList idsIniciales,
                                                               bool editando) {
    CapaModal::Opciones opciones;
    opciones.ancho = 448;
    opciones.clave = QStringLiteral("filtro-tarjeta");
    CapaModal* capa = CapaModal::abrir(contexto, opciones, [&](QWidget* tarjeta) -> QWidget* {
        // The parameters are by value, so they belong to the coroutine's frame; contactos can be
        // moved into the dialog because nothing reads it afterwards.
        return new FiltroDeChatsDialog(std::move(contactos), nombreInicial, idsIniciales, editando, tarjeta);
    });
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // An invalid value means that the layer closed without a result, which is different from a
    // saved filter.
    if (!valor.isValid()) co_return std::nullopt;
    const QVariantMap m = valor.toMap();
    // These keys are the ones that guardar writes. A key that did not match would give an empty
    // name or list, not an error.
    co_return DatosDeFiltro{m.value(QStringLiteral("nombre")).toString(),
                            m.value(QStringLiteral("miembros")).toStringList()};
}

QCoro::Task<std::optional<BarraDeFiltros>> mostrarOrdenarFiltros(QWidget* contexto, WorkspaceController& controlador) {
    CapaModal::Opciones opciones;
    opciones.ancho = 448;
    opciones.clave = QStringLiteral("orden-tarjeta");
    CapaModal* capa = CapaModal::abrir(contexto, opciones, [&](QWidget* tarjeta) -> QWidget* {
        return new OrdenarFiltrosDialog(controlador, tarjeta);
    });
    // When no layer opens the caller sees the same as a cancel and keeps the bar as it is.
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    if (!valor.isValid()) co_return std::nullopt;
    const QVariantMap m = valor.toMap();
    BarraDeFiltros r;
    r.orden = m.value(QStringLiteral("orden")).toStringList();
    // Rebuilds the collection that the save button flattened into a list.
    for (const QString& id : m.value(QStringLiteral("borrar")).toStringList()) r.borrar.insert(id);
    co_return r;
}

}  // namespace tolvan

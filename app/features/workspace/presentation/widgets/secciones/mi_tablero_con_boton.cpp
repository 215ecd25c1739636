/*
 * Builds the board screen as a stack of four pages, one for each place, with a round button for
 * phones and an extended one for wider frames floating above the stack. Each page has a gap that
 * shows an empty state until setVista() puts a real view there. A new photo, a changed
 * list-or-board preference, or a resize that crosses the phone limit leads to actualizar(), which
 * picks the page, refreshes the empty states and chooses the button. Pressing either button ends
 * in onNuevaTarea, directly or through the options menu. The round button's path first stores the
 * birth status, which the later choice of an option reads back.
 */
#include "features/workspace/presentation/widgets/secciones/mi_tablero_con_boton.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/widgets/mi_tablero/ayuda_descartable.h"
#include "features/workspace/presentation/widgets/secciones/barra_de_vista.h"
#include "features/workspace/presentation/widgets/secciones/es_telefono.h"
#include "features/workspace/presentation/widgets/secciones/ranuras_de_seccion.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The enumerator's value is the index into paginas_, huecos_, vacios_ and vistas_, so the
// enumerators must stay contiguous from zero and within the size of those arrays.
constexpr std::size_t lugar(LugarDeMiTablero l) { return static_cast<std::size_t>(l); }

// The constructor makes a page for each place listed here; a place left out would have no page for
// actualizar() to show. The order has no effect on which page appears, since pages are selected by
// pointer.
constexpr LugarDeMiTablero kLugares[] = {LugarDeMiTablero::lista, LugarDeMiTablero::deslizable,
                                         LugarDeMiTablero::porEstadoTelefono, LugarDeMiTablero::porEstadoAncho};

const char* claveDeLugar(LugarDeMiTablero l) {
    switch (l) {
        case LugarDeMiTablero::lista:
            return "mi-tablero-vista-de-lista";
        case LugarDeMiTablero::deslizable:
            return "mi-tablero-vista-deslizable";
        case LugarDeMiTablero::porEstadoTelefono:
            return "mi-tablero-por-estado-telefono";
        case LugarDeMiTablero::porEstadoAncho:
            return "mi-tablero-por-estado-ancho";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new place lacks its key.
    return "";
}

// The header row of the classic views: "Tus tareas" and the view bar.
QWidget* cabeceraDeVista(_BarraDeVista* barra, QWidget* padre) {
    auto* fila = new QWidget(padre);
    auto* capas = new QHBoxLayout(fila);
    capas->setContentsMargins(16, 8, 8, 4);
    auto* titulo = new QLabel(QStringLiteral("Tus tareas"), fila);
    titulo->setObjectName(QStringLiteral("mi-tablero-titulo-tus-tareas"));
    QFont f = titulo->font();
    f.setPixelSize(18);
    f.setWeight(QFont::Bold);
    titulo->setFont(f);
    capas->addWidget(titulo, 1);
    // The bar arrives without a parent; from here the row owns it and deletes it with itself.
    barra->setParent(fila);
    capas->addWidget(barra);
    return fila;
}

}  // namespace

// Grouping by status outranks the preference: with porEstado true only the width counts, so a
// phone gives porEstadoTelefono even when vista is tablero. With porEstado false the width is
// ignored.
LugarDeMiTablero lugarDeMiTablero(bool porEstado, bool telefono, VistaMiTablero vista) {
    if (porEstado) return telefono ? LugarDeMiTablero::porEstadoTelefono : LugarDeMiTablero::porEstadoAncho;
    return vista == VistaMiTablero::tablero ? LugarDeMiTablero::deslizable : LugarDeMiTablero::lista;
}

// The column in view counts only where columns are shown. With active in view, the board gives
// active but the plain list gives pending; on the board, a column other than active also falls
// back to pending.
TaskWorkflow estadoDeNacimiento(bool porEstado, VistaMiTablero vista, TaskWorkflow enVista) {
    if (!porEstado && vista != VistaMiTablero::tablero) return TaskWorkflow::pending;
    return enVista == TaskWorkflow::active ? TaskWorkflow::active : TaskWorkflow::pending;
}

// Pending is the ordinary case and gets no caption, so the menu opens without a chip.
std::optional<QString> rotuloDeNacimiento(TaskWorkflow estado) {
    if (estado == TaskWorkflow::pending) return std::nullopt;
    return QString(QStringLiteral("Nace en ") + estado.etiqueta());
}

// Each option carries its destination as an int inside the QVariant; alElegir() casts it back, so
// both ends must keep the same encoding.
std::vector<OpcionDelBotonMas> opcionesDeNuevaTarea() {
    return {
        {QStringLiteral("mi-tablero-crear-personal"), "person_outline", QStringLiteral("Tarea personal"),
         QStringLiteral("Solo para vos, en Mi tablero"), QVariant(static_cast<int>(DestinoDeNuevaTarea::personal))},
        {QStringLiteral("mi-tablero-crear-grupo"), "people_outline", QStringLiteral("Tarea para un grupo"),
         QString::fromUtf8("Elegís el grupo y quién se encarga"),
         QVariant(static_cast<int>(DestinoDeNuevaTarea::grupo))},
    };
}

// foto_ starts as an empty photo rather than null, because porEstado() and actualizar()
// dereference it without a check.
_MiTableroConBoton::_MiTableroConBoton(PreferenciaVistaMiTablero& vista, Clock& reloj, QWidget* parent)
    : QWidget(parent), vista_(vista), foto_(std::make_shared<const FotoDeSecciones>()) {
    setObjectName(QStringLiteral("mi-tablero"));
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    cuerpo_ = new QStackedWidget(this);
    capas->addWidget(cuerpo_);
    // The pages come first: construirLista(), construirTablero() and the loop after them all look
    // theirs up in paginas_.
    for (LugarDeMiTablero l : kLugares) {
        auto* pagina = new QWidget(cuerpo_);
        pagina->setObjectName(QString::fromLatin1(claveDeLugar(l)));
        paginas_[lugar(l)] = pagina;
        cuerpo_->addWidget(pagina);
    }
    construirLista();
    construirTablero();
    for (LugarDeMiTablero l : {LugarDeMiTablero::porEstadoTelefono, LugarDeMiTablero::porEstadoAncho}) {
        auto* columna = new QVBoxLayout(paginas_[lugar(l)]);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->addWidget(lugarVacio(l, paginas_[lugar(l)]), 1);
    }

    BotonMasConOpciones::Claves claves{QStringLiteral("mi-tablero-nueva-tarea"),
                                       QStringLiteral("mi-tablero-nueva-tarea-cerrar"),
                                       QStringLiteral("mi-tablero-menu-nueva-tarea")};
    botonMas_ = new BotonMasConOpciones(*this, std::move(claves), QStringLiteral("Nueva tarea"), reloj, this);
    connect(botonMas_, &BotonMasConOpciones::alElegir, this, [this](const QVariant& v) { alElegir(v); });
    // The button grows in again when the user switches between list and board.
    connect(&vista_, &PreferenciaVistaMiTablero::cambiado, botonMas_, [this] { botonMas_->_reaparecer(); });

    botonExtendido_ = new QPushButton(QStringLiteral("Nueva tarea"), this);
    botonExtendido_->setObjectName(QStringLiteral("mi-tablero-nueva-tarea"));
    botonExtendido_->setProperty("estilo", QStringLiteral("relleno"));
    botonExtendido_->setCursor(Qt::PointingHandCursor);
    botonExtendido_->setMinimumHeight(48);
    botonExtendido_->setIconSize(QSize(20, 20));
    botonExtendido_->setIcon(icono("add", RanuraDeColor::sobreAcento, botonExtendido_));
    // This button skips alTocar(): it always asks for a pending task with no destination, and
    // leaves nacimiento_ untouched.
    connect(botonExtendido_, &QPushButton::clicked, this,
            [this] { Q_EMIT onNuevaTarea(TaskWorkflow::pending, std::nullopt); });

    // Connected only now because actualizar() touches both buttons and all the empty states, which
    // must exist by then.
    connect(&vista_, &PreferenciaVistaMiTablero::cambiado, this, [this] { actualizar(); });
    vista_.cargar();
    OrdenMiTablero::instancia().cargar();
    actualizar();
}

_MiTableroConBoton::~_MiTableroConBoton() = default;

void _MiTableroConBoton::construirLista() {
    QWidget* pagina = paginas_[lugar(LugarDeMiTablero::lista)];
    auto* columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    barraDeLaLista_ = new _BarraDeVista(vista_);
    connect(barraDeLaLista_, &_BarraDeVista::alOrdenarColumnas, this, &_MiTableroConBoton::alOrdenarColumnas);
    cabeceraDeLaLista_ = cabeceraDeVista(barraDeLaLista_, pagina);
    columna->addWidget(cabeceraDeLaLista_);
    columna->addWidget(lugarVacio(LugarDeMiTablero::lista, pagina), 1);
}

void _MiTableroConBoton::construirTablero() {
    QWidget* pagina = paginas_[lugar(LugarDeMiTablero::deslizable)];
    auto* columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    barraDelTablero_ = new _BarraDeVista(vista_);
    connect(barraDelTablero_, &_BarraDeVista::alOrdenarColumnas, this, &_MiTableroConBoton::alOrdenarColumnas);
    columna->addWidget(cabeceraDeVista(barraDelTablero_, pagina));
    // Phones only; the banner itself goes for good once closed.
    ayudaDelTablero_ = new QWidget(pagina);
    // The wrapper lets actualizar() toggle the help by width without touching the banner: showing
    // a parent does not bring back a child that was hidden explicitly.
    auto* margen = new QVBoxLayout(ayudaDelTablero_);
    margen->setContentsMargins(16, 0, 8, 0);
    margen->addWidget(new AyudaDescartable(
        AyudaDeMiTablero::tablero(), QString::fromUtf8("Mantené apretada una tarea para moverla."), ayudaDelTablero_));
    columna->addWidget(ayudaDelTablero_);
    auto* linea = new QLabel(
        QString::fromUtf8("Deslizá para cambiar de columna. Mantené apretada una tarea para moverla."), pagina);
    linea->setObjectName(QStringLiteral("mi-tablero-linea-de-ayuda"));
    linea->setProperty("estilo", QStringLiteral("secundario"));
    linea->setWordWrap(true);
    linea->setContentsMargins(16, 0, 16, 8);
    QFont f = linea->font();
    f.setPixelSize(12);
    linea->setFont(f);
    lineaDelTablero_ = linea;
    columna->addWidget(linea);
    columna->addWidget(lugarVacio(LugarDeMiTablero::deslizable, pagina), 1);
}

// Fills vacios_ and huecos_ for the place, so it must run once per place before actualizar() or
// setVista(), which use those entries unchecked.
QWidget* _MiTableroConBoton::lugarVacio(LugarDeMiTablero l, QWidget* padre) {
    auto* hueco = new QWidget(padre);
    hueco->setObjectName(QString::fromLatin1(claveDeLugar(l)) + QStringLiteral("-hueco"));
    auto* capas = new QVBoxLayout(hueco);
    capas->setContentsMargins(0, 0, 0, 0);
    vacios_[lugar(l)] = new EmptyState({}, hueco);
    capas->addWidget(vacios_[lugar(l)]);
    huecos_[lugar(l)] = hueco;
    return hueco;
}

// A null photo is ignored, which keeps foto_ valid at all times. Sameness is judged by pointer, so
// new content must come in a new object.
void _MiTableroConBoton::setFoto(std::shared_ptr<const FotoDeSecciones> foto) {
    if (!foto || foto == foto_) return;
    foto_ = std::move(foto);
    actualizar();
}

// No refresh is needed here: the value matters only at the next press, when alTocar() reads it.
void _MiTableroConBoton::setTieneGrupos(bool tieneGrupos) {
    if (tieneGrupos == tieneGrupos_) return;
    tieneGrupos_ = tieneGrupos;
    Q_EMIT formaCambiada();
}

void _MiTableroConBoton::setOrdenDisponible(bool disponible) {
    barraDeLaLista_->setOrdenDisponible(disponible);
    barraDelTablero_->setOrdenDisponible(disponible);
}

bool _MiTableroConBoton::porEstado() const { return foto_->tableroPorEstado.has_value(); }

// Takes ownership of the view and deletes the previous one; null brings the empty state back.
void _MiTableroConBoton::setVista(LugarDeMiTablero l, QWidget* vista) {
    const std::size_t i = lugar(l);
    // Without this return, setting the same view again would delete it and then use it.
    if (vistas_[i] == vista) return;
    if (l == LugarDeMiTablero::lista) {
        // The bar outlives the list that carried it.
        if (vistas_[i] && vistas_[i]->isAncestorOf(barraDeLaLista_)) {
            // Adding the bar to the header's layout reparents it, which must happen before the old
            // view is deleted, or the bar would die as its descendant. Reparenting hides a widget,
            // hence the show() that follows.
            cabeceraDeLaLista_->layout()->addWidget(barraDeLaLista_);
            barraDeLaLista_->show();
        }
        cabeceraDeLaLista_->setVisible(vista == nullptr);
    }
    delete vistas_[i];
    vistas_[i] = vista;
    if (vista) {
        vista->setParent(huecos_[i]);
        huecos_[i]->layout()->addWidget(vista);
        vista->show();
    }
    vacios_[i]->setVisible(vista == nullptr);
}

// Gives whatever fills the place now: the view set, or else its empty state.
QWidget* _MiTableroConBoton::vista(LugarDeMiTablero l) const {
    const std::size_t i = lugar(l);
    return vistas_[i] ? vistas_[i] : static_cast<QWidget*>(vacios_[i]);
}

void _MiTableroConBoton::actualizar() {
    // cambiado is wired to this method, so a cargar() that emitted it on every call would recurse
    // here without end.
    vista_.cargar();
    OrdenMiTablero::instancia().cargar();
    const bool eraTelefono = telefono_;
    // Measured before the place is chosen, since lugarDeMiTablero() depends on it.
    telefono_ = _esTelefono(this);
    mostrado_ = lugarDeMiTablero(porEstado(), telefono_, vista_.valor());
    cuerpo_->setCurrentWidget(paginas_[lugar(mostrado_)]);
    // What the board holds, until the place's own view shows it; the button is the action.
    VacioDeMiTablero v = vacioDeMiTablero(*foto_);
    EmptyState::Datos datos;
    datos.titulo = v.titulo;
    datos.mensaje = v.mensaje;
    datos.icono = v.icono;
    // All places are refreshed, not just the one shown, so that a later switch finds the right
    // text already there.
    for (EmptyState* vacio : vacios_) {
        if (vacio->datos().titulo != datos.titulo || vacio->datos().mensaje != datos.mensaje) vacio->setDatos(datos);
    }
    ayudaDelTablero_->setVisible(telefono_);
    lineaDelTablero_->setVisible(!telefono_);
    botonMas_->setVisible(telefono_);
    botonExtendido_->setVisible(!telefono_);
    colocarBotones();
    // Emitted last, so that listeners find the page, help and buttons already settled, and only
    // when the width class has changed.
    if (telefono_ != eraTelefono) Q_EMIT formaCambiada();
}

void _MiTableroConBoton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Crossing the phone limit changes page and button; other resizes only need the buttons moved.
    // actualizar() places them itself, so the two branches never both run.
    if (_esTelefono(this) != telefono_) {
        actualizar();
    } else {
        colocarBotones();
    }
}

// The buttons belong to no layout, so their positions must be recomputed at every size change.
void _MiTableroConBoton::colocarBotones() {
    // The circle's edge, not the widget's, stands 16 px from the frame's edges.
    const int h = _BotonCircular::kHolgura;
    // The circle begins h inside its widget, so h is subtracted as well: its right edge falls at
    // (width − 16 − diameter − h) + h + diameter = width − 16.
    botonMas_->move(width() - kMargenDelBoton - _BotonCircular::kDiametro - h,
                    height() - kMargenDelBoton - _BotonCircular::kDiametro - h);
    botonMas_->raise();
    // Must come before the move, which reads the button's width and height. In a frame 1000 wide,
    // a button of 160 goes to x = 824 and ends at 984.
    botonExtendido_->adjustSize();
    botonExtendido_->move(width() - kMargenDelBoton - botonExtendido_->width(),
                          height() - kMargenDelBoton - botonExtendido_->height());
    botonExtendido_->raise();
}

std::optional<MenuDelBotonMas> _MiTableroConBoton::alTocar() {
    // Fixed at the moment of the press, so the task is born in the status the caption announced
    // even if the column in view changes while the menu is open.
    nacimiento_ = estadoDeNacimiento(porEstado(), vista_.valor(), TaskWorkflow(estadoVisible_.valor()));
    // Without groups there is nothing to choose: the personal task is requested at once and the
    // empty result means no menu.
    if (!tieneGrupos_) {
        Q_EMIT onNuevaTarea(nacimiento_, DestinoDeNuevaTarea::personal);
        return std::nullopt;
    }
    return MenuDelBotonMas{opcionesDeNuevaTarea(), rotuloDeNacimiento(nacimiento_)};
}

// Relies on alTocar() having set nacimiento_ first. A value that does not convert to int reads as
// 0 and would pass as the destination with that number.
void _MiTableroConBoton::alElegir(const QVariant& valor) {
    Q_EMIT onNuevaTarea(nacimiento_, static_cast<DestinoDeNuevaTarea>(valor.toInt()));
}

}  // namespace tolvan

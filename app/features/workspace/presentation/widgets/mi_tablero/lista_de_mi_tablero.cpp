/*
 * Builds the scrolling list of My board: a header, a notice when there are no tasks, a section for
 * each column and a button for a new one. Nothing is updated in place: reconstruir makes the whole
 * content from one controller snapshot and swaps it in, keeping the scroll offset. Changes of the
 * controller or the saved order ask for it through a deferred call, while the setters run it
 * directly. The caller's header action is the one widget carried from one content to the next.
 */
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/acciones_de_columnas_propias.h"
#include "features/workspace/presentation/widgets/mi_tablero/ayuda_descartable.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_columna_propia.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <vector>

namespace tolvan {

// With a null orden the shared OrdenMiTablero::instancia() is used. An order passed in is kept as
// a reference and must outlive the list. The content is first built here, without waiting for a
// signal.
ListaDeMiTablero::ListaDeMiTablero(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent,
                                   OrdenMiTablero* orden)
    : QScrollArea(parent),
      controller_(&controller),
      opciones_(opciones),
      orden_(orden ? *orden : OrdenMiTablero::instancia()) {
    setObjectName(QStringLiteral("mi-tablero-lista"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A burst of changes makes the content once, on the next turn of the loop.
    const auto pedir = [this] {
        // Both connections share pendiente_, so two controller changes and one of the order in the
        // same turn cost one rebuild. The wait also matters because a rebuild deletes the old
        // sections, and one of them may still be on the call stack when the signal comes.
        if (pendiente_) return;
        pendiente_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change signalled during it still books another one.
            pendiente_ = false;
            reconstruir();
        });
    };
    connect(&controller, &MobileWorkspaceController::cambiado, this, pedir);
    (new EjecutorDeMovidas(controller, this))->seguir(this);
    connect(&orden_, &OrdenMiTablero::cambiado, this, pedir);
    reconstruir();
}

// Rebuilds at once, even for equal options. The old sections are deleted before it returns, so it
// must not be called from a section's own signal handler.
void ListaDeMiTablero::setOpciones(Opciones opciones) {
    opciones_ = opciones;
    reconstruir();
}

// The list takes the widget over: it becomes a child of the header and, once another action or
// null replaces it, is deleted with the old content. Passing the current one again does nothing.
void ListaDeMiTablero::setAccionDeCabecera(QWidget* accion) {
    if (accion_ == accion) return;
    accion_ = accion;
    reconstruir();
}

// Calling this takes accion_ out of the content on show and into the new header, so the result has
// to be installed or the visible header loses its action.
QWidget* ListaDeMiTablero::cabecera(bool conTareas, QWidget* parent) {
    auto* caja = new QWidget(parent);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* titulo = new QLabel(
        opciones_.telefono ? QStringLiteral("Tus tareas") : QStringLiteral("Tus tareas asignadas en todos los grupos"),
        caja);
    titulo->setObjectName(QStringLiteral("mi-tablero-titulo-tus-tareas"));
    QFont f = titulo->font();
    f.setPixelSize(opciones_.telefono ? 20 : 18);
    f.setWeight(QFont::DemiBold);
    titulo->setFont(f);
    titulo->setWordWrap(true);
    if (accion_ && opciones_.telefono) {
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->addWidget(titulo, 1);
        fila->addWidget(accion_, 0, Qt::AlignVCenter);
        // fila has no parent widget before this line, so it is here that accion_ becomes a child
        // of caja. A change of parent hides a widget, hence the show() further down.
        v->addLayout(fila);
    } else {
        if (accion_) v->addWidget(accion_, 0, Qt::AlignRight);
        v->addWidget(titulo);
    }
    // The action moves over from the content being replaced.
    if (accion_) accion_->show();
    // The swipe hint is left out when there is no task to swipe.
    if (!conTareas) return caja;
    if (opciones_.telefono) {
        v->addWidget(new AyudaDescartable(
            AyudaDeMiTablero::lista(), QString::fromUtf8("Deslizá una tarea para avanzarla o volverla atrás."), caja));
    } else {
        auto* linea = new QLabel(
            QString::fromUtf8("Deslizá una tarea a la derecha para avanzarla o a la izquierda para volverla atrás."),
            caja);
        linea->setObjectName(QStringLiteral("mi-tablero-ayuda-deslizar"));
        linea->setProperty("estilo", QStringLiteral("secundario"));
        linea->setWordWrap(true);
        QFont g = linea->font();
        g.setPixelSize(12);
        linea->setFont(g);
        v->addWidget(linea);
    }
    return caja;
}

// The order of steps matters: cabecera() has to move accion_ into the new content before
// setWidget() deletes the old one, or the action would go with it. Without a controller the last
// content stays.
void ListaDeMiTablero::reconstruir() {
    if (!controller_) return;
    // One snapshot serves the whole pass, so columns, tasks and sections agree with each other.
    const auto foto = controller_->foto();
    const int valorAnterior = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("mi-tablero-lista.contenido"));
    auto* v = new QVBoxLayout(contenido);
    v->setContentsMargins(16, opciones_.telefono ? 8 : 16, 16, opciones_.telefono ? 88 : 96);
    v->setSpacing(16);
    const bool conTareas = !foto->tasks.empty();
    v->addWidget(cabecera(conTareas, contenido));
    // Until a load has finished the tasks are not known: the first load's bar and a failed
    // load's notice above the list say so, and the list does not claim there are none.
    if (!conTareas && foto->loaded) {
        // The notice does not replace the columns: their sections are still added below it, empty.
        auto* vacio = new QLabel(
            opciones_.tieneTableros
                ? QString::fromUtf8("Todavía no tenés tareas asignadas. Abrí el tablero de un grupo y tocá \"Yo me "
                                    "encargo\" en una tarea para sumarla acá.")
                : QString::fromUtf8(
                      "Todavía no tenés tareas asignadas. Cuando te asignen una en un grupo de trabajo, aparece acá."),
            contenido);
        vacio->setObjectName(QStringLiteral("vacio-mi-tablero"));
        vacio->setProperty("estilo", QStringLiteral("secundario"));
        vacio->setWordWrap(true);
        QFont f = vacio->font();
        f.setPixelSize(13);
        vacio->setFont(f);
        v->addWidget(vacio);
    }
    const MobileWorkspaceController* c = controller_;
    // The map holds pointers to tasks, not copies, so foto is held in a local while the loop reads
    // them; copiasDe gives each section a vector of its own.
    const std::map<QString, std::vector<const MobileTask*>> porColumna = tareasPorColumna(*foto);
    for (const ColumnaDeMiTablero& col : _columnasDeMiTablero(*foto, orden_)) {
        // A column missing from the map still gets its section, with an empty vector.
        const auto suyas = porColumna.find(col.clave());
        std::vector<MobileTask> tareas =
            suyas == porColumna.end() ? std::vector<MobileTask>{} : copiasDe(suyas->second);
        if (col.propia) {
            auto* s = new SeccionColumnaPropia(*col.propia, std::move(tareas), foto, c, TaskGesture::swipe, contenido);
            reenviarMovidas(s, this);
            // The column is read from s when the menu is asked for, not captured from col, a loop
            // variable that is gone by then. s can be a plain pointer because it is the sender:
            // the lambda runs while s is emitting.
            connect(s, &SeccionColumnaPropia::menuPedido, this, [this, s](const QString&, QWidget* ancla) {
                auto t = mostrarMenuColumnaPropia(this, controller_, s->columna(), true, ancla, orden_);
            });
            v->addWidget(s);
            continue;
        }
        TaskSection::Opciones o;
        o.compacta = true;
        o.conPaginaDeEstado = true;
        o.gesto = TaskGesture::swipe;
        auto* s = new TaskSection(*col.estado, std::move(tareas), foto, c, o, contenido);
        reenviarMovidas(s, this);
        connect(s, &TaskSection::alPaginaDeEstado, this, &ListaDeMiTablero::alPaginaDeEstado);
        v->addWidget(s);
    }
    if (foto->columnas) {
        // `_BotonNuevaColumna`.
        auto* nueva = new QPushButton(QStringLiteral("Nueva columna"), contenido);
        nueva->setObjectName(QStringLiteral("mi-tablero-nueva-columna"));
        nueva->setProperty("estilo", QStringLiteral("texto"));
        nueva->setIcon(icono("add", RanuraDeColor::textoSecundario, nueva));
        nueva->setCursor(Qt::PointingHandCursor);
        connect(nueva, &QPushButton::clicked, this, [this] { auto t = _crearColumna(this, controller_); });
        v->addWidget(nueva, 0, Qt::AlignRight);
    }
    // The scroll area stretches content shorter than the view; this takes up the spare height,
    // which would otherwise be shared out among the sections.
    v->addStretch(1);
    // setWidget() deletes the old content and starts the new one at the top, so the offset saved
    // earlier is put back after it. setValue() clamps to the new range: a saved 900 becomes 400 if
    // the content now scrolls only that far. The offset is in pixels, so tasks added above the
    // view shift what shows.
    setWidget(contenido);
    verticalScrollBar()->setValue(valorAnterior);
}

}  // namespace tolvan

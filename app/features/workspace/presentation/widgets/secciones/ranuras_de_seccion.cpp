/*
 * Keeps three stacked pages, one per slot, and lets My board fall back to an empty state worded
 * from the current snapshot. `ranuraDeSeccion` picks a slot from two flags, `mostrar` brings its
 * page to the front and `setVista` fills it; the last two are independent, so a view can be placed
 * in a page that is not showing. The enum's values index the pages and the views alike, so its
 * order and the arrays must change together.
 */
#include "features/workspace/presentation/widgets/secciones/ranuras_de_seccion.h"

#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

std::size_t indice(RanuraDeSeccion ranura) { return static_cast<std::size_t>(ranura); }

}  // namespace

VacioDeMiTablero vacioDeMiTablero(const FotoDeSecciones& foto) {
    VacioDeMiTablero v;
    v.icono = QStringLiteral("view_kanban");
    // Tested before counting: a snapshot that has not loaded may hold no tasks yet, and a count of
    // 0 would wrongly announce that nothing is open.
    if (!foto.loaded) {
        v.titulo = QStringLiteral("Mi tablero");
        v.mensaje = foto.loading ? QStringLiteral("Cargando tus tareas…") : QString();
        return v;
    }
    const int abiertas = misAbiertas(foto);
    if (abiertas == 0) {
        v.titulo = QStringLiteral("No tenés tareas abiertas");
        v.mensaje = QStringLiteral("Las tareas que te asignen en tus grupos aparecen acá.");
        return v;
    }
    v.titulo = abiertasDelTablero(abiertas, true);
    v.mensaje = QStringLiteral(
        "Tus tareas asignadas en todos los grupos. Cada una está también en el tablero de "
        "su grupo.");
    return v;
}

RanuraDeSeccion ranuraDeSeccion(bool showStatus, bool tieneEquipos) {
    if (!showStatus) return RanuraDeSeccion::miTablero;
    return tieneEquipos ? RanuraDeSeccion::equipos : RanuraDeSeccion::personas;
}

// Assignees are not checked here; what `tasks` holds is taken as the user's own. Three tasks with
// one completed give 2, and an empty list gives 0.
int misAbiertas(const FotoDeSecciones& foto) {
    return static_cast<int>(std::count_if(foto.tasks.begin(), foto.tasks.end(), [](const MobileTask& t) {
        return t.workflowState != TaskWorkflow::completed;
    }));
}

RanurasDeSeccion::RanurasDeSeccion(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("ranuras-de-seccion"));
    static const char* const kClaves[3] = {"ranura-mi-tablero", "ranura-personas", "ranura-equipos"};
    // The first page added becomes the stack's current one, which agrees with `mostrada_` starting
    // at My board.
    for (std::size_t i = 0; i < 3; ++i) {
        auto* pagina = new QWidget(this);
        pagina->setObjectName(QString::fromLatin1(kClaves[i]));
        auto* capas = new QVBoxLayout(pagina);
        capas->setContentsMargins(0, 0, 0, 0);
        paginas_[i] = pagina;
        addWidget(pagina);
    }
    vacioDeMiTablero_ = new EmptyState({}, paginas_[indice(RanuraDeSeccion::miTablero)]);
    paginas_[indice(RanuraDeSeccion::miTablero)]->layout()->addWidget(vacioDeMiTablero_);
    const FotoDeSecciones vacia;
    setFoto(vacia);
}

void RanurasDeSeccion::setFoto(const FotoDeSecciones& foto) {
    VacioDeMiTablero v = vacioDeMiTablero(foto);
    // Built again only when its words change: the button keeps its focus otherwise.
    if (vacioDeMiTablero_->datos().titulo.isEmpty() || !(v == mostrado_)) {
        mostrado_ = std::move(v);
        pintarVacio();
    }
}

void RanurasDeSeccion::pintarVacio() {
    EmptyState::Datos datos;
    datos.titulo = mostrado_.titulo;
    datos.mensaje = mostrado_.mensaje;
    datos.icono = mostrado_.icono;
    datos.primaria = {QStringLiteral("Nueva tarea"), [this] { Q_EMIT alNuevaTarea(); }};
    vacioDeMiTablero_->setDatos(std::move(datos));
}

void RanurasDeSeccion::mostrar(RanuraDeSeccion ranura) {
    mostrada_ = ranura;
    setCurrentWidget(paginas_[indice(ranura)]);
}

// Giving the same view again must return early, or the delete below would destroy the view being
// installed. A replaced view is deleted, so callers must not keep using it.
void RanurasDeSeccion::setVista(RanuraDeSeccion ranura, QWidget* vista) {
    const std::size_t i = indice(ranura);
    if (vistas_[i] == vista) return;
    delete vistas_[i];
    vistas_[i] = vista;
    if (vista) {
        vista->setParent(paginas_[i]);
        paginas_[i]->layout()->addWidget(vista);
        // `setParent` hides a widget, so it has to be shown again.
        vista->show();
    }
    // The empty state shares the page's layout with the view, so one is hidden while the other is
    // there.
    if (ranura == RanuraDeSeccion::miTablero) vacioDeMiTablero_->setVisible(vista == nullptr);
}

QWidget* RanurasDeSeccion::vista(RanuraDeSeccion ranura) const {
    const std::size_t i = indice(ranura);
    if (vistas_[i]) return vistas_[i];
    return ranura == RanuraDeSeccion::miTablero ? static_cast<QWidget*>(vacioDeMiTablero_) : nullptr;
}

}  // namespace tolvan

#include "features/workspace/presentation/widgets/secciones/ranuras_de_seccion.h"

#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

std::size_t indice(RanuraDeSeccion ranura) { return static_cast<std::size_t>(ranura); }

QString cuenta(std::size_t n, const char* uno, const char* varios) {
    return n == 1 ? QString::fromUtf8(uno) : QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(varios));
}

VacioDeRanura vacioDeMiTablero(const FotoDeSecciones& foto) {
    VacioDeRanura v;
    v.icono = QStringLiteral("view_kanban");
    v.accion = VacioDeRanura::Accion::nuevaTarea;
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

VacioDeRanura vacioDePersonas(const FotoDeSecciones& foto) {
    VacioDeRanura v;
    v.icono = QStringLiteral("people_outline");
    v.accion = VacioDeRanura::Accion::nuevoChat;
    v.mensaje = QStringLiteral("La disponibilidad de tus contactos");
    const auto otros = static_cast<std::size_t>(
        std::count_if(foto.people.begin(), foto.people.end(), [](const AvailabilityPerson& p) { return !p.isSelf; }));
    if (!foto.loaded) {
        v.titulo = QStringLiteral("Estado");
    } else if (otros == 0) {
        v.titulo = QStringLiteral("Todavía no tenés contactos");
        v.mensaje = QStringLiteral("Escribile a alguien para verlo acá con su disponibilidad.");
    } else {
        v.titulo = cuenta(otros, "1 contacto", "contactos");
    }
    return v;
}

VacioDeRanura vacioDeEquipos(const FotoDeSecciones& foto) {
    VacioDeRanura v;
    v.icono = QStringLiteral("groups");
    v.mensaje = QStringLiteral("Los equipos de tu organización, con su gente y sus tareas");
    const std::size_t n = foto.equipos.equipos.size();
    if (!foto.loaded) {
        v.titulo = QStringLiteral("Equipo");
    } else if (n == 0) {
        v.titulo = QStringLiteral("Tu organización todavía no tiene equipos");
    } else {
        v.titulo = cuenta(n, "1 equipo", "equipos");
    }
    return v;
}

}  // namespace

RanuraDeSeccion ranuraDeSeccion(bool showStatus, bool tieneEquipos) {
    if (!showStatus) return RanuraDeSeccion::miTablero;
    return tieneEquipos ? RanuraDeSeccion::equipos : RanuraDeSeccion::personas;
}

int misAbiertas(const FotoDeSecciones& foto) {
    return static_cast<int>(std::count_if(foto.tasks.begin(), foto.tasks.end(), [](const MobileTask& t) {
        return t.workflowState != TaskWorkflow::completed;
    }));
}

VacioDeRanura vacioDeRanura(RanuraDeSeccion ranura, const FotoDeSecciones& foto) {
    switch (ranura) {
        case RanuraDeSeccion::miTablero:
            return vacioDeMiTablero(foto);
        case RanuraDeSeccion::personas:
            return vacioDePersonas(foto);
        case RanuraDeSeccion::equipos:
            return vacioDeEquipos(foto);
    }
    return {};
}

RanurasDeSeccion::RanurasDeSeccion(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("ranuras-de-seccion"));
    static const char* const kClaves[3] = {"ranura-mi-tablero", "ranura-personas", "ranura-equipos"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* pagina = new QWidget(this);
        pagina->setObjectName(QString::fromLatin1(kClaves[i]));
        auto* capas = new QVBoxLayout(pagina);
        capas->setContentsMargins(0, 0, 0, 0);
        vacios_[i] = new EmptyState({}, pagina);
        capas->addWidget(vacios_[i]);
        paginas_[i] = pagina;
        addWidget(pagina);
    }
    const FotoDeSecciones vacia;
    setFoto(vacia);
}

void RanurasDeSeccion::setFoto(const FotoDeSecciones& foto) {
    for (RanuraDeSeccion r : {RanuraDeSeccion::miTablero, RanuraDeSeccion::personas, RanuraDeSeccion::equipos}) {
        VacioDeRanura v = vacioDeRanura(r, foto);
        // Built again only when its words change: the buttons keep their focus otherwise.
        if (vacios_[indice(r)]->datos().titulo.isEmpty() || !(v == mostrados_[indice(r)])) {
            mostrados_[indice(r)] = std::move(v);
            pintarVacio(r);
        }
    }
}

void RanurasDeSeccion::pintarVacio(RanuraDeSeccion ranura) {
    const VacioDeRanura& v = mostrados_[indice(ranura)];
    EmptyState::Datos datos;
    datos.titulo = v.titulo;
    datos.mensaje = v.mensaje;
    datos.icono = v.icono;
    if (v.accion == VacioDeRanura::Accion::nuevaTarea)
        datos.primaria = {QStringLiteral("Nueva tarea"), [this] { Q_EMIT alNuevaTarea(); }};
    else if (v.accion == VacioDeRanura::Accion::nuevoChat)
        datos.primaria = {QStringLiteral("Nuevo chat"), [this] { Q_EMIT alNuevoChat(); }};
    vacios_[indice(ranura)]->setDatos(std::move(datos));
}

void RanurasDeSeccion::mostrar(RanuraDeSeccion ranura) {
    mostrada_ = ranura;
    setCurrentWidget(paginas_[indice(ranura)]);
}

void RanurasDeSeccion::setVista(RanuraDeSeccion ranura, QWidget* vista) {
    const std::size_t i = indice(ranura);
    if (vistas_[i] == vista) return;
    delete vistas_[i];
    vistas_[i] = vista;
    if (vista) {
        vista->setParent(paginas_[i]);
        paginas_[i]->layout()->addWidget(vista);
        vista->show();
    }
    vacios_[i]->setVisible(vista == nullptr);
}

QWidget* RanurasDeSeccion::vista(RanuraDeSeccion ranura) const {
    const std::size_t i = indice(ranura);
    return vistas_[i] ? vistas_[i] : static_cast<QWidget*>(vacios_[i]);
}

}  // namespace tolvan

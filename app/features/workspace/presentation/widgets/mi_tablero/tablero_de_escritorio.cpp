#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"

#include "core/ui/arrastre/control_de_arrastre.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/medidas_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/acciones_de_columnas_propias.h"
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"
#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_columna_propia.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/orden_de_tabulacion.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace tolvan {
namespace {

// The row of columns: as wide as its columns ask, as tall as the scroller makes it; each
// column takes its whole height.
class FilaDeColumnas final : public QWidget {
public:
    using QWidget::QWidget;
    void fijar(int anchoDeColumna, std::vector<QWidget*> columnas) {
        // The board around is laid out again only when the row's width changes.
        const bool otroAncho = anchoDeColumna != anchoDeColumna_ || columnas.size() != columnas_.size();
        anchoDeColumna_ = anchoDeColumna;
        columnas_ = std::move(columnas);
        if (otroAncho) updateGeometry();
        colocar();
    }
    QSize sizeHint() const override {
        const int n = int(columnas_.size());
        return {std::max(0, n * anchoDeColumna_ + (n - 1) * kSeparacion), 200};
    }

protected:
    void resizeEvent(QResizeEvent*) override { colocar(); }

private:
    static constexpr int kSeparacion = 16;
    // In the board's order (a column made again is the newest child, not the last one).
    void colocar() {
        int i = 0;
        for (QWidget* w : columnas_) {
            const QRect caja(i++ * (anchoDeColumna_ + kSeparacion), 0, anchoDeColumna_, height());
            if (w->geometry() != caja) w->setGeometry(caja);
        }
    }
    int anchoDeColumna_ = 240;
    std::vector<QWidget*> columnas_;
};

// What the board's columns share: the own columns (each row's chooser offers them) and the
// people (the cards' avatars). When it changes every column is made again.
QString firmaComun(const FotoDeSecciones& foto) {
    QStringList partes;
    if (foto.columnas)
        for (const ColumnaPropia& c : *foto.columnas) partes << c.id << c.nombre << c.color;
    partes << QStringLiteral("|");
    for (const AvailabilityPerson& p : foto.people) partes << p.userId << p.name << p.avatarUrl.value_or(QString());
    return partes.join(QChar(0x1f));
}

}  // namespace

TableroDeEscritorio::TableroDeEscritorio(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent)
    : QWidget(parent), controller_(&controller), opciones_(opciones), arrastre_(new ControlDeArrastre(this)) {
    setObjectName(QStringLiteral("mi-tablero-escritorio"));
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    fila_ = new FilaDeColumnas;
    fila_->setObjectName(QStringLiteral("mi-tablero-escritorio.columnas"));
    TableroDesplazable::Opciones o;
    const int m = int(std::lround(opciones_.margen));
    o.relleno = QMargins(m, 0, m, m);
    o.claveDelScroll = QStringLiteral("mi-tablero-escritorio.fondo");
    // The scroll bar shows whenever the columns do not fit.
    o.mostrarBarra = false;
    desplazable_ = new TableroDesplazable(fila_, o, this);
    capas->addWidget(desplazable_);
    const auto pedir = [this] {
        if (pendiente_) return;
        pendiente_ = true;
        QTimer::singleShot(0, this, [this] {
            pendiente_ = false;
            // A card held in a drag keeps its column until it is dropped.
            if (arrastre_->activo()) return;
            reconstruir();
        });
    };
    connect(&controller, &MobileWorkspaceController::cambiado, this, pedir);
    connect(arrastre_, &ControlDeArrastre::terminado, this, pedir);
    reconstruir();
}

TableroDeEscritorio::~TableroDeEscritorio() {
    // The columns leave the drag control before it goes.
    qDeleteAll(columnas_);
    columnas_.clear();
}

std::optional<MobileTask> TableroDeEscritorio::tareaActual(const QString& id) const {
    return controller_ ? controller_->currentTask(id) : std::nullopt;
}

bool TableroDeEscritorio::acepta(const ColumnaDeMiTablero& columna, const MobileTask& task,
                                 const FotoDeSecciones& foto) {
    const auto enColumna = columnaDe(foto, task.id);
    if (columna.propia) return !enColumna || enColumna->id != columna.propia->id;
    return task.workflowState != *columna.estado || enColumna.has_value();
}

bool TableroDeEscritorio::aceptaTarea(const ColumnaDeMiTablero& columna, const QString& taskId) const {
    if (!controller_) return false;
    const auto t = tareaActual(taskId);
    return t && acepta(columna, *t, *controller_->foto());
}

void TableroDeEscritorio::soltarEn(const ColumnaDeMiTablero& columna, const QString& taskId) {
    const auto t = tareaActual(taskId);
    if (!t || !controller_ || !acepta(columna, *t, *controller_->foto())) return;
    const auto toaster = Toaster::maybeOf(this);
    if (columna.propia) {
        auto m = _ubicarConAviso(toaster, controller_, *t, columna.propia->id);
    } else {
        auto m = _moverAEstadoConAviso(toaster, controller_, *t, *columna.estado);
    }
}

ColumnaResaltable* TableroDeEscritorio::columna(const QString& clave) const {
    for (ColumnaResaltable* c : columnas_)
        if (c->columna().clave() == clave) return c;
    return nullptr;
}

TableroDeEscritorio::FirmaDeColumna TableroDeEscritorio::firmaDe(const ColumnaDeMiTablero& columna, QColor color,
                                                                 const std::vector<const MobileTask*>& tareas) const {
    FirmaDeColumna f;
    f.clave = columna.clave();
    if (columna.propia) f.nombre = columna.propia->nombre;
    f.color = color.name(QColor::HexArgb);
    f.tareas.reserve(tareas.size());
    for (const MobileTask* t : tareas)
        f.tareas.push_back(
            {t->id, &t->raw(), t->workflowState.name(), controller_->canMove(*t), controller_->isTaskBusy(t->id)});
    return f;
}

ColumnaResaltable* TableroDeEscritorio::hacerColumna(const ColumnaDeMiTablero& col, QColor color,
                                                     std::vector<MobileTask> tareas,
                                                     const std::shared_ptr<const FotoDeSecciones>& foto) {
    QWidget* contenido = nullptr;
    if (col.propia) {
        auto* s = new SeccionColumnaPropia(*col.propia, std::move(tareas), foto, controller_, TaskGesture::drag,
                                           nullptr, arrastre_);
        connect(s, &SeccionColumnaPropia::alAbrir, this, &TableroDeEscritorio::alAbrir);
        const ColumnaPropia propia = *col.propia;
        connect(s, &SeccionColumnaPropia::menuPedido, this, [this, propia](const QString&, QWidget* ancla) {
            auto t = mostrarMenuColumnaPropia(this, controller_, propia, false, ancla, OrdenMiTablero::instancia());
        });
        contenido = s;
    } else {
        TaskSection::Opciones o;
        o.gesto = TaskGesture::drag;
        o.conNuevaTarea = true;
        auto* s = new TaskSection(*col.estado, std::move(tareas), foto, controller_, o, nullptr, arrastre_);
        connect(s, &TaskSection::alAbrir, this, &TableroDeEscritorio::alAbrir);
        connect(s, &TaskSection::alNuevaTarea, this, &TableroDeEscritorio::alNuevaTarea);
        contenido = s;
    }
    // Shown once placed: a new column at its first place would paint over its neighbour.
    return new ColumnaResaltable(*this, col, color, contenido, fila_);
}

// A column whose tasks changed, but not its name or colour, keeps its widgets: its header
// counts the new tasks and its rows keep those of the tasks whose record and look did not
// change, so a move makes only the moved task's row. Null when no column can be kept so
// (a column empty before or after shows its empty line instead of rows).
ColumnaResaltable* TableroDeEscritorio::renovarColumna(const ColumnaDeMiTablero& col, const FirmaDeColumna& firma,
                                                       const std::vector<const MobileTask*>& tareas,
                                                       const std::shared_ptr<const FotoDeSecciones>& foto) {
    if (tareas.empty()) return nullptr;
    for (std::size_t i = 0; i < columnas_.size(); ++i) {
        const FirmaDeColumna& antes = firmas_[i];
        if (!columnas_[i] || antes.clave != firma.clave || antes.nombre != firma.nombre || antes.color != firma.color ||
            antes.tareas.empty())
            continue;
        QWidget* contenido = columnas_[i]->scroll()->contenido();
        auto* estado = qobject_cast<TaskSection*>(contenido);
        auto* propia = qobject_cast<SeccionColumnaPropia*>(contenido);
        FilasDeTareas* filas = estado ? estado->filasDeTareas() : propia ? propia->filasDeTareas() : nullptr;
        if (!filas) return nullptr;
        std::map<QString, const FirmaDeColumna::Tarea*> previas;
        for (const FirmaDeColumna::Tarea& t : antes.tareas) previas.emplace(t.id, &t);
        std::set<QString> iguales;
        for (const FirmaDeColumna::Tarea& t : firma.tareas)
            if (auto it = previas.find(t.id); it != previas.end() && *it->second == t) iguales.insert(t.id);
        const TolvanColors c = TolvanColorsX::colors(this);
        if (estado)
            estado->encabezado()->mostrar(MilestoneState::base(c, *col.estado), int(tareas.size()));
        else
            propia->encabezado()->mostrar(
                MilestoneState{col.propia->nombre, _colorDeColumna(c, *col.propia), std::nullopt}, int(tareas.size()));
        reemplazarFilasDeSeccion(*filas, copiasDe(tareas), foto, controller_, TaskGesture::drag, propia != nullptr,
                                 arrastre_, iguales);
        return std::exchange(columnas_[i], nullptr);
    }
    return nullptr;
}

// Only the columns whose tasks (or look) changed are made again: a move repaints the column
// the task left and the one it entered.
void TableroDeEscritorio::reconstruir() {
    if (!controller_) return;
    const auto foto = controller_->foto();
    const TolvanColors c = TolvanColorsX::colors(this);
    if (QString comun = firmaComun(*foto); comun != firmaComun_) {
        qDeleteAll(columnas_);
        columnas_.clear();
        firmas_.clear();
        firmaComun_ = std::move(comun);
    }
    std::vector<ColumnaResaltable*> columnas;
    std::vector<FirmaDeColumna> firmas;
    bool hizoNueva = false;
    // Only the columns made again copy their tasks.
    const std::map<QString, std::vector<const MobileTask*>> porColumna = tareasPorColumna(*foto);
    const std::vector<const MobileTask*> ninguna;
    // The server's order: the saved display order is not applied on this board.
    for (const ColumnaDeMiTablero& col : columnasNaturales(*foto)) {
        const auto suyas = porColumna.find(col.clave());
        const std::vector<const MobileTask*>& tareas = suyas == porColumna.end() ? ninguna : suyas->second;
        const QColor color = col.propia ? _colorDeColumna(c, *col.propia) : MilestoneState::base(c, *col.estado).colour;
        FirmaDeColumna firma = firmaDe(col, color, tareas);
        ColumnaResaltable* hecha = nullptr;
        for (std::size_t i = 0; i < columnas_.size(); ++i)
            if (columnas_[i] && firmas_[i] == firma) {
                hecha = std::exchange(columnas_[i], nullptr);
                break;
            }
        if (!hecha) hecha = renovarColumna(col, firma, tareas, foto);
        if (!hecha) {
            hecha = hacerColumna(col, color, copiasDe(tareas), foto);
            hizoNueva = true;
        }
        columnas.push_back(hecha);
        firmas.push_back(std::move(firma));
    }
    qDeleteAll(columnas_);
    columnas_ = std::move(columnas);
    firmas_ = std::move(firmas);
    colocarColumnas();
    for (ColumnaResaltable* c : columnas_)
        if (c->isHidden()) c->show();
    // A column made again would come after the columns kept: Tab would go from Pendiente to
    // Realizada and only then to Activa.
    if (hizoNueva) ordenarTabulacion(*this, std::vector<QWidget*>(columnas_.begin(), columnas_.end()));
}

void TableroDeEscritorio::colocarColumnas() {
    const int n = int(columnas_.size());
    anchoDeColumna_ = anchoDeColumnaDeEscritorio(width(), opciones_.margen, n, opciones_.panoramico);
    static_cast<FilaDeColumnas*>(fila_)->fijar(int(std::floor(anchoDeColumna_)),
                                               std::vector<QWidget*>(columnas_.begin(), columnas_.end()));
}

void TableroDeEscritorio::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    colocarColumnas();
}

}  // namespace tolvan

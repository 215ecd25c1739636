#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"

#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <cmath>
#include <utility>

namespace tolvan {
namespace {

// What the state chip adds under a card (TaskRow's gap and chip).
constexpr int kChipYSuSeparacion = 4 + 24;

bool tomaElFoco(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled(); }

}  // namespace

FilasDeTareas::FilasDeTareas(std::vector<MobileTask> tareas, const Datos& datos, bool conChip, Hacedora hacer,
                             QWidget* parent)
    : QWidget(parent), conChip_(conChip), hacer_(std::move(hacer)), fuentes_(FuentesDeTarjeta::de(font())) {
    setObjectName(QStringLiteral("filas-de-tareas"));
    // A stop of the tab chain that hands the focus to the first (or last) row.
    setFocusPolicy(Qt::TabFocus);
    filas_.reserve(tareas.size());
    for (MobileTask& t : tareas) filas_.push_back(Fila{std::move(t), nullptr, std::nullopt});
    muestrear(datos);
}

// The sample: every row of a short section, else rows spread evenly from the first to the
// last.
void FilasDeTareas::muestrear(const Datos& datos) {
    const std::size_t n = filas_.size();
    const std::size_t k = std::min(n, kMuestra);
    for (std::size_t j = 0; j < k; ++j) {
        Fila& f = filas_[k < 2 ? j : j * (n - 1) / (k - 1)];
        f.datos = datos(f.tarea);
    }
}

void FilasDeTareas::reemplazar(std::vector<MobileTask> tareas, const Datos& datos, Hacedora hacer,
                               const std::set<QString>& iguales, const std::shared_ptr<const FotoDeSecciones>& foto) {
    // A row with the focus that is made again hands it to its new row, or, when its task left
    // the list, to the row now in its place; meanwhile this widget holds it, so that hiding
    // the old row does not send it down the window's tab chain.
    std::optional<std::pair<QString, std::size_t>> conFoco;
    if (const auto i = filaConFoco()) conFoco.emplace(filas_[*i].tarea.id, *i);
    std::map<QString, TaskRow*> hechas;
    for (Fila& f : filas_)
        if (f.hecha) hechas.emplace(f.tarea.id, std::exchange(f.hecha, nullptr));
    std::vector<Fila> nuevas;
    nuevas.reserve(tareas.size());
    for (MobileTask& t : tareas) {
        Fila f{std::move(t), nullptr, std::nullopt};
        if (iguales.contains(f.tarea.id))
            if (auto it = hechas.find(f.tarea.id); it != hechas.end()) {
                f.hecha = it->second;
                f.hecha->ponerFoto(foto);
                hechas.erase(it);
            }
        nuevas.push_back(std::move(f));
    }
    const bool focoSoltado = conFoco && hechas.contains(conFoco->first);
    if (focoSoltado) setFocus(Qt::OtherFocusReason);
    for (auto& [id, r] : hechas) {
        // Hidden now, deleted on a later turn (a tap on it may be under way).
        r->hide();
        r->setObjectName(QString());
        r->deleteLater();
    }
    filas_ = std::move(nuevas);
    hacer_ = std::move(hacer);
    muestrear(datos);
    altos_.clear();
    ancho_ = -1;
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].hecha) ponerEnOrden(i);
    updateGeometry();
    colocar();
    if (!focoSoltado || !hasFocus()) return;
    // The last task left: the focus goes on to what follows the rows.
    if (filas_.empty()) {
        focusNextChild();
        return;
    }
    std::size_t destino = std::min(conFoco->second, filas_.size() - 1);
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].tarea.id == conFoco->first) destino = i;
    enfocar(destino, Qt::OtherFocusReason);
}

std::vector<int>& FilasDeTareas::altos(int ancho) const {
    auto it = altos_.find(ancho);
    if (it != altos_.end()) return it->second;
    // A few widths are kept: those of the layout's passes.
    if (altos_.size() >= 4) altos_.erase(altos_.begin()->first == ancho_ ? std::next(altos_.begin()) : altos_.begin());
    std::vector<int>& r = altos_[ancho];
    r.assign(filas_.size(), 0);
    // The sample's rows from their cards; the others as high as the sample's mean.
    long suma = 0;
    int muestras = 0;
    for (std::size_t i = 0; i < filas_.size(); ++i) {
        if (!filas_[i].datos) continue;
        r[i] = int(std::ceil(altoDeTarjeta(*filas_[i].datos, ancho, fuentes_))) + (conChip_ ? kChipYSuSeparacion : 0);
        suma += r[i];
        ++muestras;
    }
    const int medio = muestras > 0 ? int((suma + muestras - 1) / muestras) : int(DisposicionDeTarjeta::kMinimo);
    for (std::size_t i = 0; i < filas_.size(); ++i) {
        // A row made is exact at the width it is laid out at (medir makes it so); at another
        // width its card is estimated, not laid out again.
        if (const TaskRow* hecha = filas_[i].hecha; hecha && ancho == ancho_)
            r[i] = hecha->heightForWidth(ancho);
        else if (hecha)
            r[i] = int(std::ceil(altoDeTarjeta(hecha->tarjeta()->data(), ancho, fuentes_))) +
                   (conChip_ ? kChipYSuSeparacion : 0);
        else if (!filas_[i].datos)
            r[i] = medio;
    }
    return r;
}

void FilasDeTareas::medir(int ancho) const {
    if (ancho == ancho_) return;
    ancho_ = ancho;
    std::vector<int>& r = altos(ancho);
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].hecha) r[i] = filas_[i].hecha->heightForWidth(ancho);
}

std::vector<int> FilasDeTareas::arribas() const {
    const std::vector<int>& alto = altos(ancho_);
    std::vector<int> r;
    r.reserve(filas_.size() + 1);
    int y = 0;
    for (int h : alto) {
        r.push_back(y);
        y += h + kEspacio;
    }
    r.push_back(filas_.empty() ? 0 : y - kEspacio);
    return r;
}

int FilasDeTareas::heightForWidth(int ancho) const {
    if (ancho_ < 0) medir(ancho);
    if (ancho == ancho_) return arribas().back();
    // Asked at another width: from the estimates there (the rows are not laid out at it).
    const std::vector<int>& alto = altos(ancho);
    int total = 0;
    for (int h : alto) total += h + kEspacio;
    return alto.empty() ? 0 : total - kEspacio;
}

// Before its first layout the hint is a guess (the layout asks for the height at its width).
QSize FilasDeTareas::sizeHint() const {
    if (ancho_ < 0) return {320, int(filas_.size()) * (int(DisposicionDeTarjeta::kMinimo) + kEspacio)};
    return {320, arribas().back()};
}

QRect FilasDeTareas::cercaDeLaVista(QRect* enVista, QAbstractScrollArea** desplazador) const {
    // Every parent clips its children: what shows of this widget is within each of them.
    QRect cerca(QPoint(INT_MIN / 4, INT_MIN / 4), QPoint(INT_MAX / 4, INT_MAX / 4));
    QSize margen;
    QAbstractScrollArea* cercano = nullptr;
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        cerca &= QRect(mapFrom(w, QPoint(0, 0)), w->size());
        // What the nearest scroll area shows is widened by half of it each way.
        QWidget* arriba = w->parentWidget();
        auto* area = qobject_cast<QAbstractScrollArea*>(arriba);
        const auto* tablero = qobject_cast<const TableroDesplazable*>(arriba);
        if (margen.isEmpty() && ((area && area->viewport() == w) || (tablero && tablero->area() == w)))
            margen = w->size() / 2;
        if (!cercano && area && area->viewport() == w) cercano = area;
        if (w->isWindow()) break;
    }
    if (enVista) *enVista = cerca;
    if (desplazador) *desplazador = cercano;
    if (!cerca.isValid()) return cerca;
    return cerca.adjusted(-margen.width(), -margen.height(), margen.width(), margen.height());
}

// What this widget shows of itself changes when a parent moves or changes size: a scroll
// area moves its content, a paged view its strip of pages, a column scroller its section.
void FilasDeTareas::seguirLaVista() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (std::find(seguidas_.begin(), seguidas_.end(), w) == seguidas_.end()) {
            seguidas_.emplace_back(w);
            w->installEventFilter(this);
        }
        if (w->isWindow()) break;
    }
}

bool FilasDeTareas::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::Move || evento->type() == QEvent::Resize) colocar();
    return QWidget::eventFilter(objeto, evento);
}

TaskRow* FilasDeTareas::fila(std::size_t i) {
    Fila& f = filas_[i];
    if (f.hecha) return f.hecha;
    f.hecha = hacer_(f.tarea, this);
    Q_EMIT filaHecha(f.hecha);
    medir(std::max(width(), 1));
    int& alto = altos(ancho_)[i];
    if (const int exacto = f.hecha->heightForWidth(ancho_); exacto != alto) {
        alto = exacto;
        updateGeometry();
    }
    f.hecha->setGeometry(0, arribas()[i], width(), alto);
    f.hecha->show();
    ponerEnOrden(i);
    return f.hecha;
}

// New widgets join the end of the window's tab chain: the row's card goes right after the
// card of the row made above it, or after this widget.
void FilasDeTareas::ponerEnOrden(std::size_t i) {
    QWidget* tarjeta = static_cast<QWidget*>(filas_[i].hecha->tarjeta());
    if (!tarjeta || !(tarjeta->focusPolicy() & Qt::TabFocus)) return;
    QWidget* antes = this;
    for (std::size_t j = i; j-- > 0;)
        if (TaskRow* r = filas_[j].hecha; r && (r->tarjeta()->focusPolicy() & Qt::TabFocus)) {
            antes = r->tarjeta();
            break;
        }
    QWidget::setTabOrder(antes, tarjeta);
}

void FilasDeTareas::hacerLasCercanas(const QRect& cerca) {
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        const std::vector<int> y = arribas();
        bool cambio = false;
        auto desde = std::upper_bound(y.begin(), y.end() - 1, cerca.top());
        std::size_t i = desde == y.begin() ? 0 : std::size_t(desde - y.begin()) - 1;
        for (; i < filas_.size() && y[i] <= cerca.bottom(); ++i) {
            if (y[i + 1] < cerca.top() || filas_[i].hecha) continue;
            const int antes = altos(ancho_)[i];
            fila(i);
            cambio = cambio || altos(ancho_)[i] != antes;
        }
        // A row taller or shorter than its estimate moves the ones below it.
        if (!cambio) return;
    }
}

bool FilasDeTareas::retenida(const TaskRow* fila) const {
    const QWidget* foco = QApplication::focusWidget();
    return (foco && fila->isAncestorOf(foco)) || fila->graphicsEffect() != nullptr;
}

void FilasDeTareas::soltarLasLejanas(const QRect& cerca) {
    const std::vector<int> y = arribas();
    for (std::size_t i = 0; i < filas_.size(); ++i) {
        TaskRow* r = filas_[i].hecha;
        if (!r || (y[i] + altos(ancho_)[i] >= cerca.top() && y[i] <= cerca.bottom()) || retenida(r)) continue;
        // Hidden now, deleted on a later turn (a tap on it may be under way).
        r->hide();
        r->setObjectName(QString());
        r->deleteLater();
        filas_[i].hecha = nullptr;
    }
}

void FilasDeTareas::colocar() {
    if (colocando_ || !isVisible() || filas_.empty()) return;
    colocando_ = true;
    medir(width());
    QRect enVista;
    QAbstractScrollArea* desplazador = nullptr;
    const QRect cerca = cercaDeLaVista(&enVista, &desplazador);
    // The anchor: the first row that begins in view, and where it begins before rows are
    // made or dropped. Rows made above it at their real height would move it.
    std::optional<std::pair<std::size_t, int>> ancla;
    if (desplazador && enVista.isValid() && enVista.intersects(rect())) {
        const std::vector<int> y = arribas();
        const auto i = std::size_t(std::lower_bound(y.begin(), y.end() - 1, enVista.top()) - y.begin());
        ancla.emplace(i, y[i]);
    }
    if (cerca.isValid() && cerca.intersects(rect())) hacerLasCercanas(cerca);
    soltarLasLejanas(cerca.isValid() ? cerca : QRect());
    const std::vector<int> y = arribas();
    hechas_.clear();
    for (std::size_t i = 0; i < filas_.size(); ++i) {
        TaskRow* r = filas_[i].hecha;
        if (!r) continue;
        const QRect caja(0, y[i], width(), altos(ancho_)[i]);
        if (r->geometry() != caja) r->setGeometry(caja);
        hechas_.push_back(r);
    }
    if (y.back() != altoAnunciado_) {
        altoAnunciado_ = y.back();
        updateGeometry();
    }
    const int corrimiento = ancla ? y[ancla->first] - ancla->second : 0;
    if (corrimiento != 0) anclar(desplazador, corrimiento);
    colocando_ = false;
    // The view moved with the rows: what is near it now.
    if (corrimiento != 0) colocar();
}

// The rows above the view changed height by `corrimiento`: the scroll position follows in
// the same turn, so what shows stays where it was. The scroll range must first take the
// new height, so the layouts between this widget and the scroll area run now.
void FilasDeTareas::anclar(QAbstractScrollArea* desplazador, int corrimiento) {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
        if (w == desplazador) break;
    }
    QScrollBar* barra = desplazador->verticalScrollBar();
    barra->setValue(barra->value() + corrimiento);
}

void FilasDeTareas::resizeEvent(QResizeEvent*) { colocar(); }

void FilasDeTareas::moveEvent(QMoveEvent*) { colocar(); }

void FilasDeTareas::showEvent(QShowEvent*) {
    seguirLaVista();
    colocar();
}

std::optional<std::size_t> FilasDeTareas::filaConFoco() const {
    const QWidget* foco = QApplication::focusWidget();
    if (!foco || !isAncestorOf(foco)) return std::nullopt;
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].hecha && filas_[i].hecha->isAncestorOf(foco)) return i;
    return std::nullopt;
}

void FilasDeTareas::enfocar(std::size_t i, Qt::FocusReason razon) {
    TaskRow* r = fila(i);
    QWidget* tarjeta = r->tarjeta();
    // The scroll areas around bring the row into view.
    for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area) continue;
        const QRect caja(r->mapTo(area->viewport(), QPoint(0, 0)), r->size());
        QScrollBar* barra = area->verticalScrollBar();
        if (caja.top() < 0)
            barra->setValue(barra->value() + caja.top());
        else if (caja.bottom() > area->viewport()->height())
            barra->setValue(barra->value() + std::min(caja.top(), caja.bottom() - area->viewport()->height()));
    }
    if (tomaElFoco(tarjeta)) tarjeta->setFocus(razon);
}

void FilasDeTareas::focusInEvent(QFocusEvent* event) {
    // Entering by the keys: the first row going forward, the last one going back.
    if (filas_.empty()) return;
    if (event->reason() == Qt::TabFocusReason) enfocar(0, Qt::TabFocusReason);
    if (event->reason() == Qt::BacktabFocusReason) enfocar(filas_.size() - 1, Qt::BacktabFocusReason);
}

bool FilasDeTareas::focusNextPrevChild(bool next) {
    const auto i = filaConFoco();
    if (!i) return QWidget::focusNextPrevChild(next);
    if (next && *i + 1 < filas_.size()) {
        enfocar(*i + 1, Qt::TabFocusReason);
        return true;
    }
    if (!next && *i > 0) {
        enfocar(*i - 1, Qt::BacktabFocusReason);
        return true;
    }
    if (next) return QWidget::focusNextPrevChild(next);
    // Back past the first row: the stop before this widget (this one would hand the focus
    // to the last row).
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain())
        if (!isAncestorOf(w) && tomaElFoco(w)) {
            w->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    return QWidget::focusNextPrevChild(next);
}

namespace {

// What a section's rows are made from: each task's card data and the row for a task.
std::pair<FilasDeTareas::Datos, FilasDeTareas::Hacedora> fabricasDeFilas(
    const std::shared_ptr<const FotoDeSecciones>& foto, const MobileWorkspaceController* controller,
    TaskGesture gesto, bool conChip, ControlDeArrastre* arrastre) {
    const FotoDeSecciones* f = foto.get();
    FilasDeTareas::Datos datos = [f](const MobileTask& t) { return _taskCardData(t, f); };
    QPointer<const MobileWorkspaceController> c(controller);
    QPointer<ControlDeArrastre> a(arrastre);
    FilasDeTareas::Hacedora hacer = [foto, c, gesto, conChip, a](const MobileTask& t, QWidget* padre) {
        return filaDeSeccion(t, foto, c.data(), gesto, conChip, a.data(), padre);
    };
    return {std::move(datos), std::move(hacer)};
}

}  // namespace

FilasDeTareas* filasDeSeccion(std::vector<MobileTask> tareas, std::shared_ptr<const FotoDeSecciones> foto,
                              const MobileWorkspaceController* controller, TaskGesture gesto, bool conChip,
                              ControlDeArrastre* arrastre, QWidget* parent) {
    auto [datos, hacer] = fabricasDeFilas(foto, controller, gesto, conChip, arrastre);
    return new FilasDeTareas(std::move(tareas), datos, conChip, std::move(hacer), parent);
}

void reemplazarFilasDeSeccion(FilasDeTareas& filas, std::vector<MobileTask> tareas,
                              std::shared_ptr<const FotoDeSecciones> foto, const MobileWorkspaceController* controller,
                              TaskGesture gesto, bool conChip, ControlDeArrastre* arrastre,
                              const std::set<QString>& iguales) {
    auto [datos, hacer] = fabricasDeFilas(foto, controller, gesto, conChip, arrastre);
    filas.reemplazar(std::move(tareas), datos, std::move(hacer), iguales, foto);
}

}  // namespace tolvan

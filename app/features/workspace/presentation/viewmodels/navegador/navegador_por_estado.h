#pragma once

// `NavegadorPorEstado`: the model of the by-state navigator that shows one board on narrow
// windows one workflow state at a time. It holds the pages (one per state, or for a state
// paged by column an all-columns page and one page per column), the current page across
// rebuilds, where each task sits and where a swipe takes it. It changes no data and knows
// no widget: the view asks it what to show and what to do with its paged view, and the
// screen that embeds it performs every move.
//
// Generic over the task type: a task is known by the key that `claveDe` gives it.

#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

template <typename T>
struct ColumnaNav {
    QString id;
    QString nombre;
    std::vector<T> tareas;
    bool entrada = false;  // the state's entry column (only when it has more than one)
};

template <typename T>
struct EstadoNav {
    TaskWorkflow estado = TaskWorkflow::pending;
    std::vector<ColumnaNav<T>> columnas;
    bool porColumnas = false;

    int cantidad() const {
        int n = 0;
        for (const auto& c : columnas) n += int(c.tareas.size());
        return n;
    }
};

// One page: a state, and a column of it (none: the whole state).
struct PaginaNav {
    TaskWorkflow estado = TaskWorkflow::pending;
    std::optional<QString> columnaId;

    bool operator==(const PaginaNav& otra) const { return estado == otra.estado && columnaId == otra.columnaId; }
    std::size_t hash() const;
    // "PaginaNav(pending, todas)"
    QString toString() const;
};

// Where a swipe takes a task. `etiqueta` and `cambiaEstado` take no part in equality.
struct DestinoNav {
    TaskWorkflow estado = TaskWorkflow::pending;
    std::optional<QString> columnaId;
    QString etiqueta;
    bool cambiaEstado = false;

    bool operator==(const DestinoNav& otro) const { return estado == otro.estado && columnaId == otro.columnaId; }
    // "DestinoNav(active, entrada)"
    QString toString() const;
};

// The label of a column of another state: the column's name when it is exactly the state's
// display name, else "<state> · <column>".
QString etiquetaDeOtroEstado(TaskWorkflow estado, const QString& nombreDeColumna);

// The pages of the states, in order (see the file's comment).
template <typename T>
std::vector<PaginaNav> paginasPorEstado(const std::vector<EstadoNav<T>>& estados) {
    std::vector<PaginaNav> paginas;
    for (const auto& e : estados) {
        if (!e.porColumnas) {
            paginas.push_back({e.estado, std::nullopt});
        } else if (e.columnas.size() == 1) {
            paginas.push_back({e.estado, e.columnas.front().id});
        } else {
            paginas.push_back({e.estado, std::nullopt});
            for (const auto& c : e.columnas) paginas.push_back({e.estado, c.id});
        }
    }
    return paginas;
}

// `estadosDelTablero`: the navigator's states of a board of states, with `tareasDe` giving
// each column's tasks. A state is paged by column when it has two columns or more, or one
// whose name is not the state's own (under `mismoNombre`).
template <typename T, typename TareasDe>
std::vector<EstadoNav<T>> estadosDelTablero(const TableroPorEstado& tablero, TareasDe&& tareasDe) {
    std::vector<EstadoNav<T>> estados;
    for (TaskWorkflow s : TaskWorkflow::values()) {
        const auto& columnas = tablero.de(s);
        EstadoNav<T> e{s, {}, columnas.size() >= 2};
        if (columnas.size() == 1) e.porColumnas = !mismoNombre(columnas.front().nombre, s.etiqueta());
        for (const auto& c : columnas)
            e.columnas.push_back({c.id, c.nombre, tareasDe(c), c.entrada && columnas.size() > 1});
        estados.push_back(std::move(e));
    }
    return estados;
}

// What a rebuild must do with the paged view.
struct SincronizacionNav {
    int indice = 0;        // the current page's index
    bool primera = false;  // the first rebuild (or a new context): the view opens at `indice`
    bool cambio = false;   // the current page changed: tell `alCambiarPagina`
};

// How to bring the paged view to a page.
struct IrANav {
    int indice = 0;
    bool animar = false;  // in kMsDeAnimacion on the standard curve; otherwise at once
};

template <typename T>
class NavegadorPorEstado {
public:
    static constexpr int kMsDeAnimacion = 260;
    // Further than this many pages away, a page change jumps.
    static constexpr int kPaginasDeAnimacion = 3;

    using ClaveDe = std::function<QString(const T&)>;
    struct Ubicacion {
        int estado = 0;
        int columna = 0;
    };

    explicit NavegadorPorEstado(ClaveDe claveDe) : claveDe_(std::move(claveDe)) {}

    // `_sincronizar`: the start of every rebuild.
    SincronizacionNav sincronizar(std::vector<EstadoNav<T>> estados, std::optional<QString> contexto) {
        estados_ = std::move(estados);
        _lista = paginasPorEstado(estados_);
        indexar();
        const std::optional<PaginaNav> previa = _actual;
        std::optional<PaginaNav> candidata = _actual;
        const bool primera = !sincronizado_ || contexto != _contextoVisto;
        if (primera) {
            _contextoVisto = contexto;
            candidata = _entradaInicial();
        } else if (candidata && indiceDe(*candidata) < 0) {
            candidata = _primeraDe(candidata->estado);
        }
        if (!candidata) candidata = _entradaInicial();
        sincronizado_ = true;
        _actual = candidata;
        return {std::max(0, indiceDe(*candidata)), primera, candidata != previa};
    }

    const std::vector<EstadoNav<T>>& estados() const { return estados_; }
    const std::vector<PaginaNav>& lista() const { return _lista; }
    bool sincronizado() const { return sincronizado_; }

    // `pagina`: the current page, or the first page before any is current.
    PaginaNav pagina() const {
        if (_actual) return *_actual;
        return _lista.empty() ? PaginaNav{} : _lista.front();
    }
    // -1 when the page is not in the list.
    int indiceDe(const PaginaNav& p) const {
        for (std::size_t i = 0; i < _lista.size(); ++i)
            if (_lista[i] == p) return int(i);
        return -1;
    }

    const EstadoNav<T>* _estado(TaskWorkflow s) const {
        for (const auto& e : estados_)
            if (e.estado == s) return &e;
        return nullptr;
    }
    PaginaNav _primeraDe(TaskWorkflow s) const {
        for (const auto& p : _lista)
            if (p.estado == s) return p;
        return {s, std::nullopt};
    }
    PaginaNav _entradaInicial() const {
        const auto cantidadDe = [this](TaskWorkflow s) {
            const auto* e = _estado(s);
            return e ? e->cantidad() : 0;
        };
        TaskWorkflow elegido = TaskWorkflow::active;
        if (cantidadDe(TaskWorkflow::active) < 1) {
            for (TaskWorkflow s : TaskWorkflow::values())
                if (cantidadDe(s) > 0) {
                    elegido = s;
                    break;
                }
        }
        return _primeraDe(elegido);
    }

    // `_ponerMirando`: true when `p` became current (it was not already).
    bool _ponerMirando(const PaginaNav& p) {
        if (_actual && *_actual == p) return false;
        _actual = p;
        return true;
    }

    // `irA`: makes `p` current (`cambio` tells whether it was not) and says how to bring a
    // paged view there. `adjunto`: the view is there to move; `posicion`: where it is, in
    // pages, when it says. None when `p` is not a page or before the first rebuild.
    struct ResultadoDeIrA {
        bool cambio = false;
        std::optional<IrANav> mover;
    };
    std::optional<ResultadoDeIrA> irA(const PaginaNav& p, bool adjunto, std::optional<double> posicion,
                                      bool menosMovimiento) {
        const int destino = indiceDe(p);
        if (destino < 0 || !sincronizado_) return std::nullopt;
        ResultadoDeIrA r{_ponerMirando(p), std::nullopt};
        if (!adjunto) return r;
        const int desde = posicion ? int(std::lround(*posicion)) : destino;
        const bool saltar = menosMovimiento || std::abs(desde - destino) > kPaginasDeAnimacion;
        r.mover = IrANav{destino, !saltar};
        if (r.mover->animar) _animando = true;
        return r;
    }
    std::optional<ResultadoDeIrA> irAEstado(TaskWorkflow s, bool adjunto, std::optional<double> posicion,
                                            bool menosMovimiento) {
        return irA(_primeraDe(s), adjunto, posicion, menosMovimiento);
    }
    // The animation started by `irA` ended (done or interrupted).
    void terminoAnimacion() { _animando = false; }
    bool animando() const { return _animando; }

    // `_alDeslizar`: the paged view moved to `posicion`; the page that became current, if any.
    std::optional<PaginaNav> _alDeslizar(double posicion) {
        if (_animando) return std::nullopt;
        const long i = std::lround(posicion);
        if (i < 0 || i >= long(_lista.size())) return std::nullopt;
        if (!_ponerMirando(_lista[std::size_t(i)])) return std::nullopt;
        return _lista[std::size_t(i)];
    }

    // The page `paso` pages from the current one, when there is one (the edge turn).
    std::optional<PaginaNav> vecina(int paso) const {
        const int i = indiceDe(pagina()) + paso;
        if (i < 0 || i >= int(_lista.size())) return std::nullopt;
        return _lista[std::size_t(i)];
    }

    // `_ubicacion`: the first (state, column) whose tasks hold a task with the task's key.
    std::optional<Ubicacion> _ubicacion(const T& tarea) const {
        const auto it = ubicaciones_.constFind(claveDe_(tarea));
        if (it == ubicaciones_.constEnd()) return std::nullopt;
        return *it;
    }

    // `destinoAlDeslizar`: where a swipe of `paso` (+1 forward, -1 back) takes the task.
    std::optional<DestinoNav> destinoAlDeslizar(const T& tarea, int paso) const {
        const auto u = _ubicacion(tarea);
        if (!u) return std::nullopt;
        const auto& e = estados_[std::size_t(u->estado)];
        const int j = u->columna + paso;
        if (e.porColumnas && j >= 0 && j < int(e.columnas.size())) {
            const auto& c = e.columnas[std::size_t(j)];
            return DestinoNav{e.estado, c.id, c.nombre, false};
        }
        const int i = u->estado + paso;
        if (i < 0 || i >= int(estados_.size())) return std::nullopt;
        const auto& n = estados_[std::size_t(i)];
        if (n.porColumnas && !n.columnas.empty()) {
            const ColumnaNav<T>* c = &n.columnas.back();
            if (paso > 0) {
                c = &n.columnas.front();
                for (const auto& k : n.columnas)
                    if (k.entrada) {
                        c = &k;
                        break;
                    }
            }
            return DestinoNav{n.estado, c->id, etiquetaDeOtroEstado(n.estado, c->nombre), true};
        }
        return DestinoNav{n.estado, std::nullopt, n.estado.etiqueta(), true};
    }

    // The state and column a task would go back to: its located state, and its column when
    // that state is paged by column.
    std::optional<std::pair<TaskWorkflow, std::optional<QString>>> origenDe(const T& tarea) const {
        const auto u = _ubicacion(tarea);
        if (!u) return std::nullopt;
        const auto& e = estados_[std::size_t(u->estado)];
        std::optional<QString> columna;
        if (e.porColumnas) columna = e.columnas[std::size_t(u->columna)].id;
        return std::make_pair(TaskWorkflow(e.estado), columna);
    }

private:
    void indexar() {
        ubicaciones_.clear();
        for (std::size_t i = 0; i < estados_.size(); ++i) {
            const auto& cols = estados_[i].columnas;
            for (std::size_t j = 0; j < cols.size(); ++j)
                for (const auto& t : cols[j].tareas) {
                    const QString k = claveDe_(t);
                    if (!ubicaciones_.contains(k)) ubicaciones_.insert(k, Ubicacion{int(i), int(j)});
                }
        }
    }

    ClaveDe claveDe_;
    std::vector<EstadoNav<T>> estados_;
    std::vector<PaginaNav> _lista;
    std::optional<PaginaNav> _actual;
    std::optional<QString> _contextoVisto;
    bool sincronizado_ = false;
    bool _animando = false;
    QHash<QString, Ubicacion> ubicaciones_;
};

}  // namespace tolvan

template <>
struct std::hash<tolvan::PaginaNav> {
    std::size_t operator()(const tolvan::PaginaNav& p) const noexcept { return p.hash(); }
};

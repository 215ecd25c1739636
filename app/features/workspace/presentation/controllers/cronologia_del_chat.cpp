#include "features/workspace/presentation/controllers/cronologia_del_chat.h"

#include "features/workspace/domain/models/json_read.h"

#include <QMetaMethod>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tolvan {

namespace {

// A text lookup without building a std::string for every probe.
struct HashDeTexto {
    // NOLINTNEXTLINE(readability-identifier-naming): the standard's name for lookup by another key type
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct IgualTexto {
    // NOLINTNEXTLINE(readability-identifier-naming): the standard's name for lookup by another key type
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// The messages by id, kept as 2^kBits tables chosen by the top bits of the id's hash, as the
// feed's TablaPorPartes (core/tabla_por_partes.h) does; a std multimap here, for its
// duplicate ids, its string_view lookups and its keys that stay put. One
// table grows its buckets in one step when it fills and hashes every id again then: with
// 40,000 messages that one insertion takes about 10 ms, with 85,000 about 30 ms, a whole
// loop turn while a flood of messages comes in. Each part here fills and grows on its own,
// at another insertion than the others, and hashes only its own ids again.
template <typename V>
class IndicePorPartes {
public:
    static constexpr int kBits = 5;
    using Tabla = std::unordered_multimap<std::string, V, HashDeTexto, IgualTexto>;

    // The part that holds (or would hold) that key: look it up, add to it and erase from it.
    Tabla& de(std::string_view clave) { return partes_[parteDe(clave)]; }
    const Tabla& de(std::string_view clave) const { return partes_[parteDe(clave)]; }
    void clear() {
        for (Tabla& p : partes_) p.clear();
    }

private:
    static size_t parteDe(std::string_view clave) {
        return HashDeTexto{}(clave) >> (sizeof(size_t) * CHAR_BIT - kBits);
    }

    std::array<Tabla, size_t{1} << kBits> partes_;
};

bool estadoEs(const Json& m, const char* estado) {
    const auto it = m.find("status");
    return it != m.end() && it->is_string() && it->get_ref<const std::string&>() == estado;
}

uint64_t siguienteAzar(uint64_t& estado) {
    // xorshift64*: deterministic per timeline, so that runs repeat.
    estado ^= estado >> 12;
    estado ^= estado << 25;
    estado ^= estado >> 27;
    return estado * 0x2545F4914F6CDD1DULL;
}

}  // namespace

// One message and its subtree. The tree is a treap keyed by position (the in-order walk is
// the message order) with random priorities, so its expected depth is O(log n).
struct CronologiaDelChat::Nodo : Enlace {
    explicit Nodo(Json m) : mensaje(std::move(m)) { mapa = &mensaje; }

    Json mensaje;
    Nodo* izq = nullptr;
    Nodo* der = nullptr;
    Nodo* padre = nullptr;
    uint32_t prioridad = 0;
    uint32_t tamano = 1;

    // This message's part in posicionCronologica: its key (its time; the least value for one
    // that stops the search), and over the subtree the least key of those that take part.
    int64_t clave = 0;
    int64_t minimo = 0;

    // The keys it is indexed under, as they were when it was indexed: the indexes' own
    // copies, which keep their addresses while indexed (nullptr: not indexed).
    const std::string* claveId = nullptr;
    const std::string* claveTemporal = nullptr;

    // Whether it takes part in posicionCronologica (all but "pending" ones), whether any in
    // its subtree does, whether its id is text, and whether it is "pending" or "failed".
    bool conClave = false;
    bool subConClave = false;
    bool idEsTexto = false;
    bool sinConfirmar = false;
};

struct CronologiaDelChat::Indices {
    IndicePorPartes<Nodo*> porId;
    std::unordered_multimap<std::string, Nodo*, HashDeTexto, IgualTexto> porTemporal;
    std::unordered_set<Nodo*> sinConfirmar;
};

// ---- Tree helpers ----

namespace {

template <typename N>
size_t tam(const N* n) {
    return n ? n->tamano : 0;
}

template <typename N>
void recalcular(N* n) {
    n->tamano = static_cast<uint32_t>(1 + tam(n->izq) + tam(n->der));
    bool hay = n->conClave;
    int64_t minimo = n->conClave ? n->clave : std::numeric_limits<int64_t>::max();
    for (const N* hijo : {n->izq, n->der})
        if (hijo && hijo->subConClave) {
            hay = true;
            minimo = std::min(minimo, hijo->minimo);
        }
    n->subConClave = hay;
    n->minimo = minimo;
}

// Splits `n` into its first `k` messages (`a`) and the rest (`b`). The roots' parent
// pointers are left for the caller to set.
template <typename N>
void dividir(N* n, size_t k, N*& a, N*& b) {
    if (!n) {
        a = b = nullptr;
        return;
    }
    if (tam(n->izq) < k) {
        N* resto = nullptr;
        dividir(n->der, k - tam(n->izq) - 1, n->der, resto);
        if (n->der) n->der->padre = n;
        recalcular(n);
        a = n;
        b = resto;
    } else {
        N* principio = nullptr;
        dividir(n->izq, k, principio, n->izq);
        if (n->izq) n->izq->padre = n;
        recalcular(n);
        a = principio;
        b = n;
    }
}

// Joins two trees, every message of `a` before every one of `b`.
template <typename N>
N* unir(N* a, N* b) {
    if (!a) return b;
    if (!b) return a;
    if (a->prioridad > b->prioridad) {
        a->der = unir(a->der, b);
        a->der->padre = a;
        recalcular(a);
        return a;
    }
    b->izq = unir(a, b->izq);
    b->izq->padre = b;
    recalcular(b);
    return b;
}

template <typename N>
void recalcularTodo(N* n) {
    if (!n) return;
    recalcularTodo(n->izq);
    recalcularTodo(n->der);
    recalcular(n);
}

template <typename N>
N* masALaIzquierda(N* n) {
    while (n && n->izq) n = n->izq;
    return n;
}

}  // namespace

// ---- Life ----

CronologiaDelChat::CronologiaDelChat() : indices_(std::make_unique<Indices>()), semilla_(0x9E3779B97F4A7C15ULL) {}

CronologiaDelChat::CronologiaDelChat(Json lista) : CronologiaDelChat() { construir(std::move(lista)); }

CronologiaDelChat::~CronologiaDelChat() { liberar(); }

QString CronologiaDelChat::idDe(const Json& mensaje) {
    if (!mensaje.is_object()) return {};
    const auto id = mensaje.find("id");
    return id == mensaje.end() ? QString() : textoOValor(&*id).value_or(QString());
}

bool CronologiaDelChat::escuchada() const {
    static const QMetaMethod senal = QMetaMethod::fromSignal(&CronologiaDelChat::mensajesCambiados);
    return isSignalConnected(senal);
}

void CronologiaDelChat::avisar(const QStringList& insertadas, const QStringList& cambiadas,
                               const QStringList& quitadas) {
    if (insertadas.isEmpty() && cambiadas.isEmpty() && quitadas.isEmpty()) return;
    Q_EMIT mensajesCambiados(insertadas, cambiadas, quitadas);
}

void CronologiaDelChat::liberar() {
    for (Enlace* e = primero_; e;) {
        Enlace* siguiente = e->siguiente;
        delete static_cast<Nodo*>(e);
        e = siguiente;
    }
    raiz_ = nullptr;
    primero_ = ultimo_ = nullptr;
    if (indices_) {
        indices_->porId.clear();
        indices_->porTemporal.clear();
        indices_->sinConfirmar.clear();
    }
}

void CronologiaDelChat::vaciar() {
    liberar();
    Q_EMIT mensajesReemplazados();
}

void CronologiaDelChat::reemplazarTodo(Json lista) {
    liberar();
    construir(std::move(lista));
    Q_EMIT mensajesReemplazados();
}

// Builds the tree of a whole list in O(n): the treap of the list's order is the Cartesian
// tree of the priorities, made with a stack of its right spine.
void CronologiaDelChat::construir(Json lista) {
    if (!lista.is_array()) return;
    std::vector<Nodo*> espina;
    for (Json& m : lista) {
        Nodo* x = nuevoNodo(std::move(m));
        indexar(x);
        x->anterior = ultimo_;
        (ultimo_ ? ultimo_->siguiente : primero_) = x;
        ultimo_ = x;
        Nodo* ultimoSacado = nullptr;
        while (!espina.empty() && espina.back()->prioridad < x->prioridad) {
            ultimoSacado = espina.back();
            espina.pop_back();
        }
        x->izq = ultimoSacado;
        if (ultimoSacado) ultimoSacado->padre = x;
        if (!espina.empty()) {
            espina.back()->der = x;
            x->padre = espina.back();
        }
        espina.push_back(x);
    }
    raiz_ = espina.empty() ? nullptr : espina.front();
    recalcularTodo(raiz_);
}

// ---- Keys and indexes ----

CronologiaDelChat::Nodo* CronologiaDelChat::nuevoNodo(Json mensaje) {
    auto* n = new Nodo(std::move(mensaje));
    n->prioridad = static_cast<uint32_t>(siguienteAzar(semilla_) >> 32);
    return n;
}

void CronologiaDelChat::indexar(Nodo* n) {
    const Json& m = n->mensaje;
    n->claveId = nullptr;
    n->idEsTexto = false;
    n->claveTemporal = nullptr;
    n->sinConfirmar = false;
    // The order key, as posicionCronologica reads it.
    n->conClave = true;
    n->clave = std::numeric_limits<int64_t>::min();
    if (m.is_object()) {
        if (const auto id = m.find("id"); id != m.end() && !id->is_null()) {
            n->idEsTexto = id->is_string();
            std::string clave = n->idEsTexto ? id->get<std::string>() : id->dump();
            auto& parte = indices_->porId.de(clave);
            n->claveId = &parte.emplace(std::move(clave), n)->first;
        }
        if (const auto t = m.find("clientTempId"); t != m.end() && t->is_string())
            n->claveTemporal = &indices_->porTemporal.emplace(t->get<std::string>(), n)->first;
        const bool pendiente = estadoEs(m, "pending");
        const bool fallido = !pendiente && estadoEs(m, "failed");
        n->sinConfirmar = pendiente || fallido;
        if (pendiente) {
            n->conClave = false;
        } else if (!fallido) {
            const auto t = m.find("createdAtMs");
            if (t != m.end() && t->is_number())
                n->clave = t->is_number_float() ? static_cast<int64_t>(t->get<double>()) : t->get<int64_t>();
        }
    }
    if (n->sinConfirmar) indices_->sinConfirmar.insert(n);
}

void CronologiaDelChat::desindexar(Nodo* n) {
    auto quitar = [n](auto& indice, const std::string* clave) {
        if (!clave) return;
        // The key is read before its entry goes.
        auto [desde, hasta] = indice.equal_range(*clave);
        for (auto it = desde; it != hasta; ++it)
            if (it->second == n) {
                indice.erase(it);
                return;
            }
    };
    if (n->claveId) quitar(indices_->porId.de(*n->claveId), n->claveId);
    quitar(indices_->porTemporal, n->claveTemporal);
    n->claveId = nullptr;
    n->claveTemporal = nullptr;
    if (n->sinConfirmar) indices_->sinConfirmar.erase(n);
}

void CronologiaDelChat::reindexar(Nodo* n) {
    desindexar(n);
    indexar(n);
    for (Nodo* p = n; p; p = p->padre) recalcular(p);
}

// ---- Positions ----

size_t CronologiaDelChat::size() const { return tam(raiz_); }

CronologiaDelChat::Iterador CronologiaDelChat::iteradorEn(size_t posicion) const {
    return Iterador(this, nodoEn(posicion));
}

CronologiaDelChat::Nodo* CronologiaDelChat::nodoEn(size_t posicion) const {
    Nodo* n = raiz_;
    while (n) {
        const size_t antes = tam(n->izq);
        if (posicion < antes) {
            n = n->izq;
        } else if (posicion == antes) {
            return n;
        } else {
            posicion -= antes + 1;
            n = n->der;
        }
    }
    return nullptr;
}

size_t CronologiaDelChat::posicionDelNodo(const Nodo* n) {
    size_t p = tam(n->izq);
    for (; n->padre; n = n->padre)
        if (n == n->padre->der) p += tam(n->padre->izq) + 1;
    return p;
}

const Json& CronologiaDelChat::en(size_t posicion) const { return nodoEn(posicion)->mensaje; }

CronologiaDelChat::Nodo* CronologiaDelChat::primeroDeLaClave(std::string_view clave, bool soloTexto) const {
    auto [desde, hasta] = indices_->porId.de(clave).equal_range(clave);
    Nodo* mejor = nullptr;
    size_t mejorPosicion = 0;
    for (auto it = desde; it != hasta; ++it) {
        Nodo* n = it->second;
        if (soloTexto && !n->idEsTexto) continue;
        if (!mejor) {
            mejor = n;
            // The usual case: one message per id, no position to compare.
            if (std::next(it) == hasta) break;
            mejorPosicion = posicionDelNodo(n);
            continue;
        }
        const size_t p = posicionDelNodo(n);
        if (p < mejorPosicion) {
            mejor = n;
            mejorPosicion = p;
        }
    }
    return mejor;
}

std::optional<size_t> CronologiaDelChat::posicionDe(std::string_view id) const {
    const Nodo* n = primeroDeLaClave(id, true);
    if (!n) return std::nullopt;
    return posicionDelNodo(n);
}

std::optional<size_t> CronologiaDelChat::posicionDeClave(std::string_view clave) const {
    const Nodo* n = primeroDeLaClave(clave, false);
    if (!n) return std::nullopt;
    return posicionDelNodo(n);
}

std::vector<size_t> CronologiaDelChat::posicionesDe(std::string_view id) const {
    std::vector<size_t> r;
    auto [desde, hasta] = indices_->porId.de(id).equal_range(id);
    for (auto it = desde; it != hasta; ++it)
        if (it->second->idEsTexto) r.push_back(posicionDelNodo(it->second));
    std::sort(r.begin(), r.end());
    return r;
}

const Json* CronologiaDelChat::buscar(std::string_view id) const {
    const Nodo* n = primeroDeLaClave(id, true);
    return n ? &n->mensaje : nullptr;
}

const Json* CronologiaDelChat::buscarPorClave(std::string_view clave) const {
    const Nodo* n = primeroDeLaClave(clave, false);
    return n ? &n->mensaje : nullptr;
}

bool CronologiaDelChat::reemplazoAlTemporal(std::string_view tempId) const {
    return indices_->porTemporal.find(tempId) != indices_->porTemporal.end();
}

std::vector<size_t> CronologiaDelChat::posicionesSinConfirmar() const {
    std::vector<size_t> r;
    r.reserve(indices_->sinConfirmar.size());
    for (const Nodo* n : indices_->sinConfirmar) r.push_back(posicionDelNodo(n));
    std::sort(r.begin(), r.end());
    return r;
}

size_t CronologiaDelChat::posicionCronologica(std::optional<int64_t> t) const {
    if (!t) return size();
    // The last message that takes part with a key not after t: descend towards the right
    // while a subtree still holds one.
    size_t antes = 0;
    const Nodo* n = raiz_;
    if (!n || !n->subConClave || n->minimo > *t) return 0;
    while (n) {
        const Nodo* d = n->der;
        if (d && d->subConClave && d->minimo <= *t) {
            antes += tam(n->izq) + 1;
            n = d;
            continue;
        }
        if (n->conClave && n->clave <= *t) return antes + tam(n->izq) + 1;
        n = n->izq;
    }
    return 0;
}

// ---- Changes ----

void CronologiaDelChat::insertarNodo(size_t posicion, Nodo* nodo) {
    Nodo* a = nullptr;
    Nodo* b = nullptr;
    dividir(raiz_, posicion, a, b);
    if (a) a->padre = nullptr;
    if (b) b->padre = nullptr;
    raiz_ = unir(unir(a, nodo), b);
    raiz_->padre = nullptr;
}

void CronologiaDelChat::agregar(Json mensaje) { insertarEn(size(), std::move(mensaje)); }

size_t CronologiaDelChat::insertarPorTiempo(Json mensaje) {
    std::optional<int64_t> t;
    if (mensaje.is_object())
        if (const auto it = mensaje.find("createdAtMs"); it != mensaje.end() && it->is_number())
            t = it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
    const size_t posicion = posicionCronologica(t);
    insertarEn(posicion, std::move(mensaje));
    return posicion;
}

void CronologiaDelChat::insertarEn(size_t posicion, Json mensaje) {
    Nodo* n = nuevoNodo(std::move(mensaje));
    indexar(n);
    recalcular(n);
    const size_t donde = std::min(posicion, size());
    // Its neighbours, found before the tree changes.
    Enlace* siguiente = nodoEn(donde);
    Enlace* anterior = siguiente ? siguiente->anterior : ultimo_;
    insertarNodo(donde, n);
    n->anterior = anterior;
    n->siguiente = siguiente;
    (anterior ? anterior->siguiente : primero_) = n;
    (siguiente ? siguiente->anterior : ultimo_) = n;
    if (!escuchada()) return;
    if (const QString id = idDe(n->mensaje); !id.isEmpty()) avisar({id}, {}, {});
}

void CronologiaDelChat::reemplazarEn(size_t posicion, Json mensaje) {
    Nodo* n = nodoEn(posicion);
    if (!n) return;
    const QString antes = escuchada() ? idDe(n->mensaje) : QString();
    n->mensaje = std::move(mensaje);
    reindexar(n);
    avisarCambioDe(n, antes);
}

void CronologiaDelChat::cambiarEn(size_t posicion, const std::function<void(Json&)>& cambio) {
    Nodo* n = nodoEn(posicion);
    if (!n) return;
    const QString antes = escuchada() ? idDe(n->mensaje) : QString();
    try {
        cambio(n->mensaje);
    } catch (...) {
        reindexar(n);
        avisarCambioDe(n, antes);
        throw;
    }
    reindexar(n);
    avisarCambioDe(n, antes);
}

void CronologiaDelChat::avisarCambioDe(const Nodo* n, const QString& antes) {
    if (!escuchada()) return;
    const QString ahora = idDe(n->mensaje);
    if (ahora == antes) {
        if (!ahora.isEmpty()) avisar({}, {ahora}, {});
        return;
    }
    QStringList insertadas, quitadas;
    if (!ahora.isEmpty()) insertadas << ahora;
    if (!antes.isEmpty()) quitadas << antes;
    avisar(insertadas, {}, quitadas);
}

void CronologiaDelChat::quitarEn(size_t posicion) {
    Nodo* x = nodoEn(posicion);
    if (!x) return;
    const QString id = escuchada() ? idDe(x->mensaje) : QString();
    desindexar(x);
    Nodo* hijo = unir(x->izq, x->der);
    Nodo* p = x->padre;
    if (hijo) hijo->padre = p;
    if (!p)
        raiz_ = hijo;
    else if (p->izq == x)
        p->izq = hijo;
    else
        p->der = hijo;
    for (Nodo* n = p; n; n = n->padre) recalcular(n);
    (x->anterior ? x->anterior->siguiente : primero_) = x->siguiente;
    (x->siguiente ? x->siguiente->anterior : ultimo_) = x->anterior;
    delete x;
    if (!id.isEmpty()) avisar({}, {}, {id});
}

size_t CronologiaDelChat::quedarseConLosUltimos(size_t cuantos) {
    const size_t total = size();
    if (cuantos >= total) return 0;
    Nodo* viejos = nullptr;
    Nodo* nuevos = nullptr;
    dividir(raiz_, total - cuantos, viejos, nuevos);
    if (nuevos) nuevos->padre = nullptr;
    raiz_ = nuevos;
    // The older part goes from the indexes and the links, then is freed.
    Enlace* primeroQueQueda = masALaIzquierda(nuevos);
    const bool conIds = escuchada();
    QStringList quitadas;
    for (Enlace* e = primero_; e != primeroQueQueda;) {
        Enlace* siguiente = e->siguiente;
        Nodo* n = static_cast<Nodo*>(e);
        if (conIds)
            if (QString id = idDe(n->mensaje); !id.isEmpty()) quitadas << std::move(id);
        desindexar(n);
        delete n;
        e = siguiente;
    }
    primero_ = primeroQueQueda;
    if (primero_)
        primero_->anterior = nullptr;
    else
        ultimo_ = nullptr;
    avisar({}, {}, quitadas);
    return total - cuantos;
}

Json CronologiaDelChat::comoLista() const {
    Json lista = Json::array();
    lista.get_ref<Json::array_t&>().reserve(size());
    for (const Json& m : *this) lista.push_back(m);
    return lista;
}

}  // namespace tolvan

#pragma once

// The loaded messages of one chat, in the order the chat shows them, as JSON maps.

#include "core/json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvan {

// Owns the message list of one chat and keeps it indexed: by message id, by the temporary
// id ("clientTempId") that a stored server copy says it replaced, and by the messages not
// yet confirmed ("pending" or "failed"). Every change goes through it, so no index can go
// stale. Finding a message, inserting one where its time puts it, replacing and removing
// one all cost O(log n): the messages sit in a balanced tree ordered by position, whose
// subtrees also know their earliest order key (see posicionCronologica).
//
// A message keeps its address while it is held (replacing or changing it keeps the
// address too); a pointer to a removed message is dangling. Positions shift with every
// insertion and removal before them.
//
// Every change says at once which messages it touched, by id as the feed reads them (a text
// id as it is, any other value by its text; a message without an id is not named):
// `mensajesCambiados` for single changes, `mensajesReemplazados` when the whole list was
// replaced or emptied.
class CronologiaDelChat : public QObject {
    Q_OBJECT
    struct Nodo;
    // A message's neighbours in order, kept beside the tree so that a walk is one step per
    // message.
    struct Enlace {
        Enlace* siguiente = nullptr;
        Enlace* anterior = nullptr;
        const Json* mapa = nullptr;
    };

public:
    // Walks the messages in order, read-only.
    class Iterador {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Json;
        using difference_type = std::ptrdiff_t;
        using pointer = const Json*;
        using reference = const Json&;

        Iterador() = default;
        reference operator*() const { return *nodo_->mapa; }
        pointer operator->() const { return nodo_->mapa; }
        Iterador& operator++() {
            nodo_ = nodo_->siguiente;
            return *this;
        }
        Iterador operator++(int) {
            Iterador previo = *this;
            ++*this;
            return previo;
        }
        Iterador& operator--() {
            nodo_ = nodo_ ? nodo_->anterior : dueno_->ultimo_;
            return *this;
        }
        Iterador operator--(int) {
            Iterador previo = *this;
            --*this;
            return previo;
        }
        bool operator==(const Iterador& otro) const { return nodo_ == otro.nodo_; }

    private:
        friend class CronologiaDelChat;
        Iterador(const CronologiaDelChat* dueno, const Enlace* nodo) : dueno_(dueno), nodo_(nodo) {}
        const CronologiaDelChat* dueno_ = nullptr;
        const Enlace* nodo_ = nullptr;
    };

    CronologiaDelChat();
    // The elements of a JSON list, moved in, in their order; anything but a list holds none.
    explicit CronologiaDelChat(Json lista);
    ~CronologiaDelChat() override;
    CronologiaDelChat(const CronologiaDelChat&) = delete;
    CronologiaDelChat& operator=(const CronologiaDelChat&) = delete;

    // The id of a message map as the signals name it, or an empty text when it has none.
    static QString idDe(const Json& mensaje);

    size_t size() const;
    bool empty() const { return size() == 0; }
    Iterador begin() const { return Iterador(this, primero_); }
    Iterador end() const { return Iterador(this, nullptr); }
    std::reverse_iterator<Iterador> rbegin() const { return std::reverse_iterator<Iterador>(end()); }
    std::reverse_iterator<Iterador> rend() const { return std::reverse_iterator<Iterador>(begin()); }
    // An iterator at that position (end() at size()).
    Iterador iteradorEn(size_t posicion) const;
    // The message at that position (which must be held).
    const Json& en(size_t posicion) const;
    // The last message, or nullptr when there is none.
    const Json* ultimo() const { return ultimo_ ? ultimo_->mapa : nullptr; }

    // ---- Lookups ----
    // The position of the first message whose id is the text `id`.
    std::optional<size_t> posicionDe(std::string_view id) const;
    // The same, for an id of any kind read as text: a text id as it is, any other value by
    // its JSON text (the number 5 reads "5").
    std::optional<size_t> posicionDeClave(std::string_view clave) const;
    // Every position of a message whose id is the text `id`, in order (more than one only in
    // a list that repeats an id).
    std::vector<size_t> posicionesDe(std::string_view id) const;
    // The first message whose id is the text `id`, or nullptr.
    const Json* buscar(std::string_view id) const;
    // The first message whose id reads as `clave` (as posicionDeClave), or nullptr.
    const Json* buscarPorClave(std::string_view clave) const;
    // Whether a held message says (in its "clientTempId" text) that it replaced that
    // temporary id.
    bool reemplazoAlTemporal(std::string_view tempId) const;
    // The positions of the messages whose "status" is "pending" or "failed", in order.
    std::vector<size_t> posicionesSinConfirmar() const;

    // Where a message of that time goes: after the last message, counting from the end,
    // that is not "pending" and either has a time not after `t` or stops the search (not a
    // map, "failed", or without a numeric "createdAtMs"); pending ones are passed over. The
    // end when `t` is nothing.
    size_t posicionCronologica(std::optional<int64_t> t) const;

    // ---- Changes ----
    // Appends at the end.
    void agregar(Json mensaje);
    // Inserts where posicionCronologica puts its "createdAtMs"; returns the position.
    size_t insertarPorTiempo(Json mensaje);
    // Inserts at that position (at most size()).
    void insertarEn(size_t posicion, Json mensaje);
    // Replaces the message at that position.
    void reemplazarEn(size_t posicion, Json mensaje);
    // Runs `cambio` on the message at that position, then indexes it again (also when
    // `cambio` throws).
    void cambiarEn(size_t posicion, const std::function<void(Json&)>& cambio);
    // Removes the message at that position.
    void quitarEn(size_t posicion);
    // Keeps only the last `cuantos` messages; returns how many went.
    size_t quedarseConLosUltimos(size_t cuantos);
    // Holds the elements of that JSON list instead (moved in).
    void reemplazarTodo(Json lista);
    void vaciar();

    // A copy of the messages as a JSON list.
    Json comoLista() const;

Q_SIGNALS:
    // After a change of single messages: the ids put in, those changed in place (a map
    // replaced or changed under the same id) and those taken out. A message whose id changed
    // is taken out under the old id and put in under the new one.
    void mensajesCambiados(const QStringList& insertadas, const QStringList& cambiadas, const QStringList& quitadas);
    // After reemplazarTodo() and vaciar(): any message may be another one.
    void mensajesReemplazados();

private:
    // Whether anyone hears the single changes (the ids are only read then).
    bool escuchada() const;
    void avisar(const QStringList& insertadas, const QStringList& cambiadas, const QStringList& quitadas);
    // After the map of `n` was replaced or changed; `antes` is its id before.
    void avisarCambioDe(const Nodo* n, const QString& antes);
    Nodo* nodoEn(size_t posicion) const;
    static size_t posicionDelNodo(const Nodo* nodo);
    Nodo* primeroDeLaClave(std::string_view clave, bool soloTexto) const;
    Nodo* nuevoNodo(Json mensaje);
    void indexar(Nodo* nodo);
    void desindexar(Nodo* nodo);
    // After its map changed: its keys and indexes, and its subtree values up to the root.
    void reindexar(Nodo* nodo);
    void insertarNodo(size_t posicion, Nodo* nodo);
    void construir(Json lista);
    void liberar();

    struct Indices;
    Nodo* raiz_ = nullptr;
    Enlace* primero_ = nullptr;
    Enlace* ultimo_ = nullptr;
    std::unique_ptr<Indices> indices_;
    uint64_t semilla_;
};

}  // namespace tolvan

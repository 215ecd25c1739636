#pragma once

// The user's own chat filters, the order of the filter bar and the filter the chat list
// shows. Not optimistic: the list changes only after the server accepted the change; without
// a server they live in memory.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class FiltrosDeChats {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Epoch microseconds, for the ids of filters made without a server.
        virtual int64_t ahoraEnMicrosegundos() const = 0;
    };

    // Out of line: the list of `Json` needs the whole type, which this header leaves out.
    FiltrosDeChats(ContextoDeLaSesion& contexto, Anfitrion& anfitrion);
    ~FiltrosDeChats();

    // The own filters, as the server gives them ("id", "name", "memberIds").
    const JsonList& filtros() const { return filtros_; }
    // The order the user gave the bar; nothing when never saved.
    const std::optional<QStringList>& ordenDeLaBarra() const { return orden_; }
    // The key of the filter the chat list shows: "todos", "no_leidos", "grupos" or
    // "filtro:<id>".
    const QString& activo() const { return activo_; }
    // Without notifying.
    void elegir(const QString& clave) { activo_ = clave; }
    // The search typed over the chat list, as typed; setting it does not notify.
    const QString& busqueda() const { return busqueda_; }
    void buscar(const QString& texto) { busqueda_ = texto; }
    // The keys the bar shows now: the saved order, without keys that are gone, then the own
    // filters it does not name yet.
    QStringList clavesDeLaBarra() const;
    // The own filter that is active, or nullptr.
    const Json* filtroPropioActivo() const;
    // What the server holds replaces what is held: the filters, the bar's order (nothing when
    // the server keeps none). Neither notifies.
    void tomarFiltros(JsonList filtros);
    void tomarOrden(std::optional<QStringList> orden) { orden_ = std::move(orden); }
    // The active filter falls back to all chats when the bar no longer shows it.
    void volverATodosSiNoEsta();

    // Each answers nothing, or the text of a toast.
    QCoro::Task<std::optional<QString>> crear(QString nombre, QStringList miembros);
    QCoro::Task<std::optional<QString>> editar(QString id, QString nombre, QStringList miembros);
    QCoro::Task<std::optional<QString>> borrar(QString id);
    // Deletes the filters of `borrar` one by one, then saves the order without them; a
    // failure stops there and keeps the deletions already done.
    QCoro::Task<std::optional<QString>> guardarBarra(QStringList orden, QStringList borrar);

private:
    // The own filters without the one with that id.
    JsonList sin(const QString& id) const;
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    JsonList filtros_;
    std::optional<QStringList> orden_;
    QString activo_ = QStringLiteral("todos");
    QString busqueda_;
};

}  // namespace tolvan

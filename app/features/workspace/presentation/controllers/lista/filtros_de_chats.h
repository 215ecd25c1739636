#pragma once

// The user's own chat filters and the order of the filter bar. Not optimistic: the list
// changes only after the server accepted the change; without a server they live in memory.

#include "core/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AccesoAlServidor;

class FiltrosDeChats {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        virtual bool descartado() const = 0;
        virtual std::weak_ptr<int> vida() const = 0;
        // nullptr when the filters stay in memory (the demo workspace).
        virtual std::shared_ptr<AccesoAlServidor> servidorParaCambios() const = 0;
        // Epoch microseconds, for the ids of filters made without a server.
        virtual int64_t ahoraEnMicrosegundos() const = 0;
        virtual void notificar() = 0;
        virtual const JsonList& filtros() const = 0;
        virtual void ponerFiltros(JsonList filtros) = 0;
        virtual void ponerOrdenDeLaBarra(QStringList orden) = 0;
        // The keys the bar shows now.
        virtual QStringList clavesDeLaBarra() const = 0;
        virtual const QString& filtroActivo() const = 0;
        // Without notifying.
        virtual void ponerFiltroActivo(const QString& clave) = 0;
    };

    explicit FiltrosDeChats(Anfitrion& anfitrion) : anfitrion_(anfitrion) {}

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
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !anfitrion_.descartado(); }

    Anfitrion& anfitrion_;
};

}  // namespace tolvan

#pragma once

#include "core/json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tolvan {

// The ids of the selected messages of the open chat, in the order they were selected.
// Every change emits `cambiada` with the ids now selected; after dispose() nothing is
// emitted any more.
class SeleccionDeMensajes : public QObject {
    Q_OBJECT

public:
    explicit SeleccionDeMensajes(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<QString>& ids() const { return ids_; }
    bool descartado() const { return descartado_; }
    void dispose();

    void agregar(const std::vector<QString>& ids);
    bool quitar(const QString& id);
    void alternar(const QString& id);
    void limpiar();
    void retener(const std::function<bool(const QString&)>& condicion);

    bool contiene(const QString& id) const;
    int cantidad() const { return static_cast<int>(ids_.size()); }
    bool activa() const { return !ids_.empty(); }

Q_SIGNALS:
    void cambiada(const QStringList& ids);

private:
    void cambio();

    std::vector<QString> ids_;
    bool descartado_ = false;
};

// A message map can be selected when its id is a non-empty text and it is not a system
// message.
bool mensajeSeleccionable(const Json& message);

}  // namespace tolvan

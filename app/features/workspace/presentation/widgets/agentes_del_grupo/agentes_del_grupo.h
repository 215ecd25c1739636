#pragma once

// The group panel's section of the agents that take part in the group now: members'
// personal assistants that may read the chat and outside endpoints connected through access
// links, each with whose it is and whether the endpoint is connected, and "Sacar" for those
// the user may take out. It keeps nothing of its own: the panel builds it again from the
// active chat's links whenever the controller changes.

#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <vector>

namespace tolvan {

class SacarAgente;

class AgentesDelGrupo : public QWidget {
    Q_OBJECT
public:
    AgentesDelGrupo(const std::vector<EnlaceDeAcceso>& enlaces, std::shared_ptr<SacarAgente> sacar,
                    QWidget* parent = nullptr);

    // The entries whose status is "active", in the given order.
    static std::vector<EnlaceDeAcceso> activos(const std::vector<EnlaceDeAcceso>& enlaces);
    const std::vector<EnlaceDeAcceso>& listados() const { return listados_; }

    // Asks, then takes the agent out through the panel's removal.
    QCoro::Task<void> _sacar(EnlaceDeAcceso enlace);

private:
    QWidget* filaDe(const EnlaceDeAcceso& e);

    std::vector<EnlaceDeAcceso> listados_;
    std::shared_ptr<SacarAgente> sacar_;
};

}  // namespace tolvan

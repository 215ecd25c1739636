#pragma once

// The user's one overview of the outside agents that act on the user's behalf: "Mi
// asistente" (the connected personal assistants with what each may do) and "Bots en un
// chat" (the user's open access links), each loaded on its own and failing on its own; the
// way to connect an assistant, to approve an assistant's code (only when the server
// publishes OAuth metadata), to an assistant's detail and to the manager of the bots.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "features/workspace/data/agentes_repository.h"
#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class FuenteDeAgentes;

class AgentesSheet : public QWidget {
    Q_OBJECT
public:
    AgentesSheet(std::shared_ptr<FuenteDeAgentes> fuente, std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                 QWidget* parent = nullptr);
    ~AgentesSheet() override;

    // Opens the sheet over the window of `contexto`; without a server, the error toast "No
    // hay conexión con el servidor" and nothing opens. Completes when the sheet closes.
    static QCoro::Task<void> mostrar(QWidget* contexto, std::shared_ptr<FuenteDeAgentes> fuente,
                                     Clock& reloj = Clock::system());

    const std::optional<std::vector<AccesoDelegado>>& asistentes() const { return asistentes_; }
    const std::optional<std::vector<EnlaceDeAcceso>>& bots() const { return bots_; }
    bool asistentesFallaron() const { return asistentesFallaron_; }
    bool botsFallaron() const { return botsFallaron_; }
    bool aprobacionOfrecida() const { return aprobacionOfrecida_; }

    QCoro::Task<void> _cargarAsistentes();
    QCoro::Task<void> _cargarBots();
    QCoro::Task<void> _verAprobacion();
    QCoro::Task<void> _conectar();
    QCoro::Task<void> _administrarBots();
    QCoro::Task<void> _aprobar();
    QCoro::Task<void> _abrirDetalle(AccesoDelegado acceso);
    QCoro::Task<void> _desconectar(AccesoDelegado acceso);

private:
    void construir();
    void reconstruirAsistentes();
    void reconstruirBots();
    QWidget* tarjetaDe(const AccesoDelegado& a, QWidget* padre);
    QWidget* filaDe(const EnlaceDeAcceso& e, QWidget* padre);

    std::shared_ptr<FuenteDeAgentes> fuente_;
    std::shared_ptr<AgentesRepository> repositorio_;
    Clock& reloj_;
    std::optional<std::vector<AccesoDelegado>> asistentes_;
    std::optional<std::vector<EnlaceDeAcceso>> bots_;
    bool asistentesFallaron_ = false;
    bool botsFallaron_ = false;
    bool aprobacionOfrecida_ = false;
    QWidget* contenido_ = nullptr;
    QLabel* cuentaDeAsistentes_ = nullptr;
    QLabel* cuentaDeBots_ = nullptr;
    QVBoxLayout* asistentesLista_ = nullptr;
    QVBoxLayout* botsLista_ = nullptr;
    QPushButton* tengoUnCodigo_ = nullptr;
};

}  // namespace tolvan

#pragma once

// The details of one assistant's grant: its name and state, what it may do (the write
// switch, the chats it reads and how to choose them), its dates, the renewal of its
// connection link and the way to disconnect it. Every change is made on the server first
// and shown when the server confirms it.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "features/workspace/data/agentes_repository.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace tolvan {

class DetalleDeAgente : public QWidget {
    Q_OBJECT
public:
    DetalleDeAgente(AccesoDelegado acceso, std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                    QWidget* parent = nullptr);

    // Opens the detail in a bottom sheet over the window of `contexto`; true when it closed
    // because the user chose "Desconectar" (the opener then runs its own disconnection).
    static QCoro::Task<bool> mostrar(QWidget* contexto, AccesoDelegado acceso,
                                     std::shared_ptr<AgentesRepository> repositorio, Clock& reloj);

    // The opener's whole step: shows the detail, then, while `contexto` lives, runs
    // `desconectar` when the user chose "Desconectar" and `recargar` otherwise.
    static QCoro::Task<void> mostrarYSeguir(QWidget* contexto, AccesoDelegado acceso,
                                            std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                                            std::function<QCoro::Task<void>(AccesoDelegado)> desconectar,
                                            std::function<QCoro::Task<void>()> recargar);

    const AccesoDelegado& acceso() const { return a_; }
    bool ocupado() const { return ocupado_; }
    const std::optional<QString>& linkNuevo() const { return linkNuevo_; }

    QCoro::Task<void> _cambiarEscritura(bool valor);
    QCoro::Task<void> _cambiarChats(std::optional<bool> todos, std::optional<bool> directos);
    QCoro::Task<void> _elegirChats();
    QCoro::Task<void> _rotarLink();

Q_SIGNALS:
    void desconectarPedido();

private:
    void reconstruir();
    QWidget* filaDeCapacidad(bool concedida, const QString& texto, const QString& clave, QWidget* control);
    QWidget* filaDeInterruptor(const QString& texto, const QString& clave, bool valor, int sangria,
                               std::optional<bool> todos, std::optional<bool> directos);
    void agregarChats(QVBoxLayout* col);
    void agregarFechas(QVBoxLayout* col);

    AccesoDelegado a_;
    std::shared_ptr<AgentesRepository> repositorio_;
    Clock& reloj_;
    bool ocupado_ = false;
    std::optional<QString> linkNuevo_;
    QVBoxLayout* cuerpo_ = nullptr;
};

}  // namespace tolvan

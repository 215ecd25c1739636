#pragma once

// The sheet "Conectar mi asistente": the ways to connect a personal assistant (a link to
// paste into it; a single-use code with its countdown; the code exchanged here for a key
// and a ready command; approving the code an assistant's page shows) and the assistants
// already connected, with their history, their detail and the way to disconnect them.
// Each action has its own busy flag; every step after a request checks the sheet is shown.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "features/workspace/data/agentes_repository.h"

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
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class BotonOcupado;
class FuenteDeAgentes;
class SeccionPlegable;
class TarjetaDeCodigo;

class ConectarAgenteSheet : public QWidget {
    Q_OBJECT
public:
    ConectarAgenteSheet(std::shared_ptr<AgentesRepository> repositorio, Clock& reloj, QWidget* parent = nullptr);
    ~ConectarAgenteSheet() override;

    // Opens the sheet over the window of `contexto` with a new repository on the signed-in
    // client; without a server, the error toast "No hay conexión con el servidor" instead.
    // Completes when the sheet closes.
    static QCoro::Task<void> mostrar(QWidget* contexto, std::shared_ptr<FuenteDeAgentes> fuente,
                                     Clock& reloj = Clock::system());
    // The terminal command that registers the workspace's MCP server with the key; nothing
    // for a key that is not only ASCII letters, digits and "._~-".
    static std::optional<QString> comandoClaudeCode(const QString& llave);

    // State, as the sheet shows it.
    const std::vector<AccesoDelegado>& accesos() const { return accesos_; }
    bool cargando() const { return cargando_; }
    bool falloLaCarga() const { return falloLaCarga_; }
    bool aprobacionOfrecida() const { return aprobacionOfrecida_; }
    bool escritura() const { return escritura_; }
    const std::optional<CodigoDeAgente>& codigo() const { return codigo_; }
    const std::optional<QString>& llave() const { return llave_; }
    const std::optional<LinkDeAgente>& linkCreado() const { return linkCreado_; }
    bool cuentaActiva() const;

    QCoro::Task<void> _cargar();
    QCoro::Task<void> _verConexionPorUrl();
    QCoro::Task<void> _crearLink();
    QCoro::Task<void> _generar();
    QCoro::Task<void> _usarSinInstalar();
    QCoro::Task<void> _abrirAprobar();
    QCoro::Task<void> _preguntarChats(AccesoDelegado acceso);
    QCoro::Task<void> _desconectar(AccesoDelegado acceso);
    QCoro::Task<void> _abrirDetalle(AccesoDelegado acceso);

private:
    QWidget* construirFormulario(QWidget* padre);
    QWidget* construirOtrasFormas(QWidget* padre);
    void refrescar();
    void ponerEscritura(bool escritura);
    void reconstruirLink();
    void reconstruirCodigo();
    void reconstruirLista();
    QWidget* filaDe(const AccesoDelegado& a, QWidget* padre);
    void alTic(int64_t vencimiento);
    void olvidarCodigo();

    std::shared_ptr<AgentesRepository> repositorio_;
    Clock& reloj_;
    std::vector<AccesoDelegado> accesos_;
    bool cargando_ = true;
    bool falloLaCarga_ = false;
    bool creandoLink_ = false;
    bool generando_ = false;
    bool canjeando_ = false;
    bool aprobacionOfrecida_ = false;
    bool escritura_ = false;
    std::optional<LinkDeAgente> linkCreado_;
    std::optional<CodigoDeAgente> codigo_;
    std::optional<QString> llave_;
    Timer cuenta_;

    QWidget* contenido_ = nullptr;
    QLineEdit* nombre_ = nullptr;
    QLabel* contadorDeNombre_ = nullptr;
    QPushButton* soloLee_ = nullptr;
    QPushButton* modifica_ = nullptr;
    QLabel* explicacionDelPermiso_ = nullptr;
    BotonOcupado* crearLink_ = nullptr;
    QVBoxLayout* link_ = nullptr;
    SeccionPlegable* otrasFormas_ = nullptr;
    BotonOcupado* generar_ = nullptr;
    QVBoxLayout* codigoOLlave_ = nullptr;
    TarjetaDeCodigo* tarjetaDeCodigo_ = nullptr;
    QWidget* aprobacion_ = nullptr;
    QVBoxLayout* lista_ = nullptr;
};

}  // namespace tolvan

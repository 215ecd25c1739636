#pragma once

// What the work follow-up of one task shows, beside the task map: the entries registered,
// edited and deleted here and the older pages fetched, merged with the task's own log into
// one list, newest first. Every answer is tagged with the task it was asked for: one that
// comes back after the follow-up moved to another task changes nothing.

#include "core/json.h"
#include "features/workspace/domain/models/entrada_de_historial.h"
#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// The server side of the follow-up (the workspace controller in the program).
class AccesoAlSeguimiento {
public:
    virtual ~AccesoAlSeguimiento() = default;
    virtual std::optional<Json> tareaPorId(const QString& taskId) const = 0;
    // The user profile's work-log capability.
    virtual bool capacidad() const = 0;
    virtual std::optional<QString> miUserId() const = 0;
    virtual QCoro::Task<EntradaDeHistorial> registrarTrabajo(QString taskId,
                                                             std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                                             std::function<void(double)> progreso, QString texto) = 0;
    virtual QCoro::Task<EntradaDeHistorial> editarTrabajo(QString taskId, QString entryId, QString texto) = 0;
    virtual QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) = 0;
    virtual QCoro::Task<PaginaDeHistorial> cargarHistorial(QString taskId, std::optional<int64_t> cursor) = 0;
};

// The controller as the follow-up's server side.
class AccesoDelControladorAlSeguimiento final : public AccesoAlSeguimiento {
public:
    explicit AccesoDelControladorAlSeguimiento(WorkspaceController& controller) : controller_(controller) {}
    std::optional<Json> tareaPorId(const QString& taskId) const override;
    bool capacidad() const override;
    std::optional<QString> miUserId() const override;
    QCoro::Task<EntradaDeHistorial> registrarTrabajo(QString taskId,
                                                     std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                                     std::function<void(double)> progreso, QString texto) override;
    QCoro::Task<EntradaDeHistorial> editarTrabajo(QString taskId, QString entryId, QString texto) override;
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) override;
    QCoro::Task<PaginaDeHistorial> cargarHistorial(QString taskId, std::optional<int64_t> cursor) override;

private:
    WorkspaceController& controller_;
};

class EstadoDeSeguimiento : public QObject {
    Q_OBJECT
public:
    // `tarea`: the task map as the caller has it; `acceso` outlives the state.
    EstadoDeSeguimiento(AccesoAlSeguimiento& acceso, Json tarea, QObject* parent = nullptr);
    ~EstadoDeSeguimiento() override;

    // Another task map; with another id everything of the previous task is dropped (a page
    // still being fetched keeps "Ver anteriores" off until it completes).
    void ponerTarea(Json tarea);
    const QString& taskId() const { return id_; }

    // The live task (the caller's map when the controller has none), and what follows from it.
    Json tareaViva() const;
    bool cerrada() const;
    // The form shows: the caller allows it, the task is open and the capability is on.
    bool conFormulario(bool puedeRegistrar) const;
    std::vector<EntradaDeHistorial> entradas() const;
    bool hayMas() const;
    bool cargandoAnteriores() const { return cargandoAnteriores_; }
    const std::optional<QString>& ultimaRegistrada() const { return ultimaRegistrada_; }
    // A work entry of mine, with the capability on.
    bool puedeEditar(const EntradaDeHistorial& entrada) const;

    // The older page before the oldest entry shown (one fetch at a time). Failures are
    // logged and reported with fallo().
    QCoro::Task<void> verAnteriores();
    // Registers work on the task; failures reach the caller (the form shows them).
    QCoro::Task<void> registrar(QString texto, std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                std::function<void(double)> progreso);
    // Complete with true on success; on failure they report it with fallo() and give false.
    QCoro::Task<bool> editar(EntradaDeHistorial entrada, QString texto);
    QCoro::Task<bool> borrar(EntradaDeHistorial entrada);

    // The cursor of the next older page: the smallest creation time shown.
    static std::optional<int64_t> cursorDe(const std::vector<EntradaDeHistorial>& entradas);

Q_SIGNALS:
    // The entries or the flags changed.
    void cambiado();
    // An operation failed: the toast's title and its description (may be empty).
    void fallo(const QString& titulo, const QString& descripcion);

private:
    void limpiar();

    AccesoAlSeguimiento& acceso_;
    std::unique_ptr<Json> tarea_;
    QString id_;
    std::vector<EntradaDeHistorial> registradas_;
    std::vector<EntradaDeHistorial> anteriores_;
    QHash<QString, EntradaDeHistorial> editadas_;
    std::vector<QString> ordenDeEditadas_;
    QSet<QString> borradas_;
    std::optional<bool> hayMasDelServidor_;
    bool cargandoAnteriores_ = false;
    std::optional<QString> ultimaRegistrada_;
    std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
};

}  // namespace tolvan

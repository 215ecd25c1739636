#pragma once

// The edit session of one open task, without any widget: the working copy beside the base
// snapshot of the six editable keys (`title`, `notes`, `dueDate`, `assignees`, `checklist`,
// `attachments`), the change set, the three-way merge of newer versions from the host, the
// save with its activity entries, the subtask stores, the photos waiting for a save and the
// leave check. The panel binds its fields to it and rebuilds on `cambiado`; typing flips
// `sucioCambio` only when the unsaved flag changes.
//
// The session lives as long as anyone holds it: a save that runs when the panel closes
// still finishes its photo work and reports its outcome through `aviso`, which the host
// shows on the main window.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h and QCoro pull in
#include "core/clock.h"
#include <qcoro/qcorotask.h>
#endif
#include "core/json.h"
#include "features/workspace/domain/models/fecha_limite.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AnfitrionDeTarea;

// A toast the session asks for.
struct AvisoDeTarea {
    QString titulo;
    QString descripcion;
    int ms = 2000;
    bool error = false;
    bool operator==(const AvisoDeTarea&) const = default;
};

enum class EleccionAlSalir { descartar, guardar, seguirEditando };

// The prompt of the leave check ("¿Descartar los cambios?"), given by the view.
class PreguntaAlSalir {
public:
    virtual ~PreguntaAlSalir() = default;
    virtual QCoro::Task<EleccionAlSalir> preguntarSiDescartar() = 0;
};

// A photo of the strip: a stored one (with its id and address) or one waiting to be uploaded
// by the next save (with its bytes).
struct FotoVisible {
    QString id;
    QString name;
    QString type;
    QString mediaUrl;
    QByteArray bytes;
    bool pendiente = false;
    bool operator==(const FotoVisible&) const = default;
};

// One subtask as the subtasks card shows it.
struct SubtareaEditable {
    QString titulo;
    bool hecha = false;
    QString responsable;  // empty: nobody
    bool operator==(const SubtareaEditable&) const = default;
};

class SesionDeTarea : public QObject, public std::enable_shared_from_this<SesionDeTarea> {
    Q_OBJECT
public:
    static std::shared_ptr<SesionDeTarea> crear(Json milestone, QString currentUserName,
                                                std::shared_ptr<AnfitrionDeTarea> anfitrion, Clock& clock,
                                                QTimeZone zona = QTimeZone::systemTimeZone());
    ~SesionDeTarea() override;

    // The panel shows the session: it joins the open task details (newest last).
    void mostrar();
    // The panel is gone: the session leaves the open task details and rebuilds nothing more;
    // a save that runs still finishes.
    void soltar();
    bool mostrada() const { return mostrada_; }
    // Asked by the leave check; held weakly, so a closed view asks nothing.
    void ponerPregunta(std::weak_ptr<PreguntaAlSalir> pregunta) { pregunta_ = std::move(pregunta); }

    // ---- What the panel shows ----
    const Json& milestone() const;
    QString taskId() const;
    QString titulo() const { return titulo_; }
    QString notas() const { return notas_; }
    const FechaLimite& fecha() const { return fecha_; }
    std::vector<SubtareaEditable> subtareas() const;
    QStringList responsables() const;
    const Json& adjuntos() const;
    // `_fotosVisibles`: the stored photos not waiting for removal, then the ones waiting to be added.
    std::vector<FotoVisible> _fotosVisibles() const;
    const std::vector<FotoVisible>& fotosPorAgregar() const { return fotosPorAgregar_; }
    const JsonList& fotosPorQuitar() const;
    // `_activityLog`: the entries waiting for the next save, then the stored ones.
    Json _activityLog() const;
    bool editando() const { return editando_; }
    bool guardando() const { return guardando_; }
    // `_hayCambios`: photos waiting, or a non-empty change set.
    bool _hayCambios() const;
    // The value last reported by `sucioCambio`.
    bool sucio() const { return sucio_; }
    // Today's date by the session's clock, in its time zone.
    QDate hoy() const;
    Clock& reloj() const { return clock_; }

    // ---- The snapshot and the change set ----
    Json _instantanea(const Json& tarea) const;
    Json _actual() const;
    Json _cambios() const;
    const Json& base() const;
    // Deep equality where maps compare by key, whatever their order.
    static bool _igual(const Json& a, const Json& b);

    // ---- Editing ----
    void ponerTitulo(const QString& texto);
    void ponerNotas(const QString& texto);
    void ponerResponsables(const QStringList& nombres);
    // `_toggleAssignee`: takes the name off the working assignees, or appends it, with its entry.
    void _toggleAssignee(const QString& nombre);
    // Removes a non-photo attachment from the working copy (edit mode).
    void quitarAdjunto(int indice);
    // `didUpdateWidget`: a new version of the task, or another task.
    void ponerTarea(Json nueva);
    void _addActivityLogEntry(const QString& frase);

    // Due date: each change writes its activity entry.
    void elegirHoy();
    void elegirManana();
    void elegirDia(const QDate& dia);
    void alternarHora();
    void ponerHora(int hora, int minuto);
    void _quitarFecha();
    // Overdue notice: the stored date is overdue and the user has not changed it here.
    bool mostrarAvisoDeVencida() const;

    // Subtasks, stored at once, one store after another.
    void _addSubtask(const QString& texto);
    void _marcarSubtarea(int indice, bool hecha);
    void _asignarSubtarea(int indice, const QString& eleccion);
    bool guardandoSubtareas() const { return subtareasEnCurso_; }

    // Photos of edit mode, stored by the next save.
    bool _agregarFotoAlBorrador(const QByteArray& bytes, const QString& nombre, const QString& tipo);
    bool _quitarFotoDelBorrador(const FotoVisible& foto);

    // ---- Saving and leaving ----
    QCoro::Task<bool> _guardar();
    QCoro::Task<bool> _guardarYSalir();
    void entrarEnEdicion();
    QCoro::Task<bool> _alternarEdicion();
    void _descartar();
    QCoro::Task<bool> confirmarSalida();
    // Photos waiting or a change set: what the check of all open details asks about.
    bool tieneAlgoSinGuardar() const;

    // ---- Open task details ----
    // `confirmarSalidaDeTarea`: every open session may be left, the newest asked first.
    static QCoro::Task<bool> confirmarSalidaDeTarea();
    // `hayTareaConCambiosSinGuardar`: some open session has unsaved changes.
    static bool hayTareaConCambiosSinGuardar();

Q_SIGNALS:
    // The panel rebuilds.
    void cambiado();
    // The unsaved-changes flag flipped.
    void sucioCambio(bool sucio);
    // Shown by the host as a toast on the main window, also after the panel closed.
    void aviso(const AvisoDeTarea& aviso);
    // The subtask stores that were waiting are done (a save waits for it).
    void subtareasAlDia();

private:
    struct PasoDeSubtarea;

    SesionDeTarea(Json milestone, QString currentUserName, std::shared_ptr<AnfitrionDeTarea> anfitrion, Clock& clock,
                  QTimeZone zona);
    void _loadMilestoneData();
    void _mezclarDesdeServer(const Json& nueva);
    void _tomarVersionDelPadre();
    void _cargarFecha(const QString& texto);
    void _syncDateTimeUpdate(const QString& frase);
    void _marcarCambio();
    void _refrescarSucio();
    void avisar(AvisoDeTarea a);
    Json _entradaDeActividad(const QString& frase) const;
    // The edited copy with the change set written over it, the due moment beside the text.
    Json tareaConCambios(const Json& cambios) const;
    void _guardarSubtareas(Json lista, int indice, bool agregada, const QString& frase,
                           std::optional<QString> sumarResponsable);
    QCoro::Task<void> correrSubtareas();
    void deshacerPaso(const PasoDeSubtarea& paso);
    QCoro::Task<bool> guardarFotos();

    QString currentUserName_;
    std::shared_ptr<AnfitrionDeTarea> anfitrion_;
    Clock& clock_;
    QTimeZone zona_;
    std::weak_ptr<PreguntaAlSalir> pregunta_;

    QString titulo_;
    QString notas_;
    FechaLimite fecha_;
    // The maps: the task as given, the base snapshot, the working lists, the entries and the
    // stored photos waiting for removal, and the version held back while a save awaits the host.
    struct Datos;
    std::unique_ptr<Datos> d_;
    std::vector<FotoVisible> fotosPorAgregar_;
    bool editando_ = false;
    bool guardando_ = false;
    bool esperandoServidor_ = false;
    bool versionPendiente_ = false;
    bool sucio_ = false;
    bool mostrada_ = false;

    std::deque<std::shared_ptr<PasoDeSubtarea>> subtareasPorGuardar_;
    bool subtareasEnCurso_ = false;
};

}  // namespace tolvan

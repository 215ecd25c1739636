#pragma once

// What the ticket page shows of a task beyond the fields its edit session holds: where the
// task lives (group, column, chips), who made it and when, whether it is completed, the
// people who can be chosen and their photos, and the working copy's non-photo attachments.
// Built from the task and chat maps once per change; the page's widgets read only this.

#include "core/json.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ubicacion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tolvan {

// A non-photo attachment of the working copy: an audio note or another file.
struct AdjuntoDeTicket {
    QString type;
    QString name;
    QString date;
    int duration = 10;  // whole seconds, audio only
    QString mediaUrl;   // absolute address, empty when the attachment has none
    bool esAudio() const { return type == QLatin1String("audio"); }
    bool operator==(const AdjuntoDeTicket&) const = default;
};

// A ticket the question section links to.
struct EnlaceDeTicket {
    QString id;
    QString title;
    bool operator==(const EnlaceDeTicket&) const = default;
};

// What the question section shows: a question ticket with its answer, or the question a task
// was born from.
struct PreguntaDeTicket {
    bool esPregunta = false;
    std::optional<QString> respuesta;  // trimmed; none while unanswered
    QString respondio;                 // the answer's author, trimmed
    std::optional<EnlaceDeTicket> tareaCreada;
    std::optional<EnlaceDeTicket> deLaPregunta;
    bool operator==(const PreguntaDeTicket&) const = default;

    // `SeccionDePregunta.aplica`: a question ticket, or a task born from a question.
    static std::optional<PreguntaDeTicket> de(const Json& tarea);
};

struct FichaDeTicket {
    QString taskId;
    bool completada = false;  // `resolution` or `status` "completed"
    // The chips above the title.
    TaskWorkflow workflow = TaskWorkflow::active;
    std::optional<QString> labelId;
    std::vector<EtiquetaDelTablero> etiquetas;
    bool importante = false;
    bool esPregunta = false;
    bool respondida = false;
    // Where the task sits on its group's board by state (`ubicacionEnElGrupo`): the chips
    // show its location line instead; none on the label board.
    std::optional<UbicacionDeTarea> ubicacion;
    // The stored due date as the cards show it (overdue flag included).
    FechaLimiteVista vence;
    std::optional<TaskCardPerson> creador;
    QString origen;           // `origenDeTarea`
    QString fechaDeCreacion;  // `_fechaDeCreacion`
    QString textoDeCreada;    // `_textoDeCreada`
    // Trimmed; empty when there is none.
    QString grupo;
    QString columna;
    QStringList teamMembers;
    std::map<QString, QString> memberAvatars;  // name → absolute photo address
    std::vector<AdjuntoDeTicket> adjuntos;
    std::optional<PreguntaDeTicket> pregunta;
    bool puedeResponder = false;  // the task has an id and is not closed

    // The photo address of an assignee, or none (initials).
    std::optional<QString> fotoDe(const QString& nombre) const;
    bool tieneEquipo() const { return !grupo.isEmpty() || !columna.isEmpty(); }

    bool operator==(const FichaDeTicket&) const = default;
};

// Where the task came from: "en el tablero", "desde un mensaje del chat", "desde un mensaje
// suyo" or "desde un mensaje de " and the sender; empty when nothing says.
QString origenDeTarea(const Json& tarea, const std::optional<QString>& creador);
// "hoy, HH:MM" or "D Mmm, HH:MM" in the local time; empty without a time.
QString _fechaDeCreacion(std::optional<int64_t> createdAtMs, const RelojLocal& reloj);
// The creation time and "por " and the creator, first letter upper-cased; empty when both are.
QString _textoDeCreada(const QString& fechaDeCreacion, const std::optional<QString>& creador);
// The non-photo attachments of a list, as the attachments section shows them.
std::vector<AdjuntoDeTicket> adjuntosDeTicket(const Json& adjuntos);

struct FotoVisible;

// Puts a photo of the strip on the clipboard as PNG (its bytes, else its media address);
// true when it did.
QCoro::Task<bool> copiarFotoAlPortapapeles(FotoVisible foto);

// What the page's host knows beside the task map.
struct ContextoDeTicket {
    const Json* chat = nullptr;               // the active chat
    const FotoDelTablero* tablero = nullptr;  // the labels and the columns by state
    QString nombreDelUsuario;                 // the signed-in user's name
    QStringList miembros;                     // the chat's member names in its order
    std::map<QString, QString> avatares;      // name → photo path as stored
};

// Everything but the attachments, from the task, its card and what the host knows.
FichaDeTicket fichaDeTicket(const Json& tarea, const TaskCardData& tarjeta, const ContextoDeTicket& contexto,
                            const RelojLocal& reloj);

}  // namespace tolvan

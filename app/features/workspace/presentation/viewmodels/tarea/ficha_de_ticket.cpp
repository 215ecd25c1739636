/*
 * Turns a task's JSON map, its board card and what the host knows into the plain value the ticket
 * page reads. fichaDeTicket fills the fields in an order that matters, since later ones derive
 * from earlier ones: the column needs the task id, and the origin and creation line need the
 * creator's name. The helpers each work out one piece and keep no state, and the time comes in as
 * a RelojLocal rather than from the system clock. copiarFotoAlPortapapeles stands apart: it packs
 * a photo into a map and hands it to the clipboard code.
 */
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "features/workspace/domain/models/fecha_limite.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

namespace tolvan {

namespace {

// Pads with a zero to two decimal digits, so 7 gives "07" and 12 stays "12".
QString dosCifras(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The empty check guards t[0], which needs at least one character. A leading digit has no upper
// case, so "5 ..." comes back as it was.
QString conMayuscula(QString t) {
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

// The name of the board-by-state column that holds the task; empty on the label board.
QString columnaDeLaTarea(const FichaDeTicket& f, const FotoDelTablero* tablero) {
    // Reads f.taskId, so the caller must have set the id before asking for the column.
    if (!tablero || !tablero->porEstado || f.taskId.isEmpty()) return {};
    const ColumnaDeEstadoDelTablero* c = tablero->columnaPorEstadoDe(f.taskId);
    return c ? c->columna.nombre.trimmed() : QString();
}

}  // namespace

// Gives none for a task that is neither a question nor linked to one. The "question" link is read
// before that test because it is half of it; the answer and the created task are read afterwards,
// as they alone do not make the section apply.
std::optional<PreguntaDeTicket> PreguntaDeTicket::de(const Json& tarea) {
    // A missing key and a value TicketEnlazado cannot read both give no link, never a link with
    // empty fields.
    const auto enlace = [&](const char* clave) -> std::optional<EnlaceDeTicket> {
        const Json* v = campo(tarea, clave);
        const std::optional<TicketEnlazado> t = v ? TicketEnlazado::de(*v) : std::nullopt;
        if (!t) return std::nullopt;
        return EnlaceDeTicket{t->id, t->title};
    };
    PreguntaDeTicket p;
    p.esPregunta = TipoDeTicket::de(tarea) == TipoDeTicket::pregunta;
    p.deLaPregunta = enlace("question");
    if (!p.esPregunta && !p.deLaPregunta) return std::nullopt;
    if (const std::optional<RespuestaDePregunta> r = RespuestaDePregunta::de(tarea)) {
        p.respuesta = r->text;
        p.respondio = r->byName;
    }
    p.tareaCreada = enlace("answerTask");
    return p;
}

// An empty address counts as no photo, the same as a name that is not in the map.
std::optional<QString> FichaDeTicket::fotoDe(const QString& nombre) const {
    const auto it = memberAvatars.find(nombre);
    if (it == memberAvatars.end() || it->second.isEmpty()) return std::nullopt;
    return it->second;
}

// The message id decides first: without one the task counts as made on the board, provided
// "createdBy" is a map, and otherwise the origin is empty.
QString origenDeTarea(const Json& tarea, const std::optional<QString>& creador) {
    const QString mensaje = textoDe(tarea, "messageId").value_or(QString());
    if (mensaje.isEmpty()) {
        const Json* por = campo(tarea, "createdBy");
        return por && por->is_object() ? QStringLiteral("en el tablero") : QString();
    }
    const QString remitente = textoDe(tarea, "messageSenderName").value_or(QString()).trimmed();
    if (remitente.isEmpty()) return QStringLiteral("desde un mensaje del chat");
    // Both names are compared trimmed and without regard to case: creator "Ana " and sender "ana"
    // give "desde un mensaje suyo".
    if (creador && creador->trimmed().compare(remitente, Qt::CaseInsensitive) == 0)
        return QStringLiteral("desde un mensaje suyo");
    return QStringLiteral("desde un mensaje de ") + remitente;
}

// Both moments are turned into dates in reloj.zona, so "hoy" means the same calendar day there,
// not the last 24 hours: at 00:10, a task made at 23:50 already shows its day and month.
QString _fechaDeCreacion(std::optional<int64_t> createdAtMs, const RelojLocal& reloj) {
    if (!createdAtMs) return {};
    const QDateTime cuando = QDateTime::fromMSecsSinceEpoch(*createdAtMs, reloj.zona);
    const QDate hoy = QDateTime::fromMSecsSinceEpoch(reloj.ahora, reloj.zona).date();
    const QString hora = dosCifras(cuando.time().hour()) + QLatin1Char(':') + dosCifras(cuando.time().minute());
    if (cuando.date() == hoy) return QStringLiteral("hoy, ") + hora;
    return QString::number(cuando.date().day()) + QLatin1Char(' ') + abreviaturaDeMes(cuando.date().month()) +
           QStringLiteral(", ") + hora;
}

// "hoy, 09:05" and " Ana " give "Hoy, 09:05 por Ana"; without a date the same creator gives "Por
// Ana".
QString _textoDeCreada(const QString& fechaDeCreacion, const std::optional<QString>& creador) {
    QStringList partes;
    if (!fechaDeCreacion.isEmpty()) partes << fechaDeCreacion;
    if (creador && !creador->trimmed().isEmpty()) partes << QStringLiteral("por ") + creador->trimmed();
    return conMayuscula(partes.join(QLatin1Char(' ')));
}

std::vector<AdjuntoDeTicket> adjuntosDeTicket(const Json& adjuntos) {
    std::vector<AdjuntoDeTicket> r;
    if (!adjuntos.is_array()) return r;
    for (const Json& a : adjuntos) {
        if (!a.is_object() || esFotoDeTarea(a)) continue;
        AdjuntoDeTicket x;
        x.type = textoDe(a, "type").value_or(QString());
        x.name = textoDe(a, "name").value_or(QString());
        x.date = textoDe(a, "date").value_or(QString());
        // Without a readable number the duration keeps the struct's default of 10.
        if (const auto d = enteroDeNumero(campo(a, "duration"))) x.duration = static_cast<int>(*d);
        x.mediaUrl = ApiConfig::mediaUrl(textoDe(a, "mediaUrl")).value_or(QString());
        r.push_back(std::move(x));
    }
    return r;
}

// The photo is taken by value because the coroutine may outlive the caller's variable while it
// waits.
QCoro::Task<bool> copiarFotoAlPortapapeles(FotoVisible foto) {
    Json adjunto = Json::object();
    if (!foto.bytes.isEmpty())
        adjunto["bytes"] = Json::binary(std::vector<std::uint8_t>(foto.bytes.begin(), foto.bytes.end()));
    if (!foto.mediaUrl.isEmpty()) adjunto["mediaUrl"] = foto.mediaUrl.toStdString();
    auto copia = copiarImagenAlPortapapeles(std::move(adjunto));
    co_return co_await copia;
}

// The pointers in `contexto` may be null, and nothing in the result refers to them: names, labels
// and addresses are copied.
FichaDeTicket fichaDeTicket(const Json& tarea, const TaskCardData& tarjeta, const ContextoDeTicket& contexto,
                            const RelojLocal& reloj) {
    FichaDeTicket f;
    f.taskId = textoDe(tarea, "id").value_or(QString());
    f.completada = textoDe(tarea, "resolution") == QStringLiteral("completed") ||
                   textoDe(tarea, "status") == QStringLiteral("completed");
    f.workflow = TaskWorkflow::parse(textoDe(tarea, "workflowState"));
    f.labelId = textoDe(tarea, "labelId");
    // An empty label id counts as no label, so the page has one case to test.
    if (f.labelId && f.labelId->isEmpty()) f.labelId.reset();
    f.importante = tarjeta.important;
    f.esPregunta = tarjeta.isQuestion;
    f.respondida = tarjeta.answered;
    f.vence = fechaLimiteDeTarea(tarea, reloj);
    f.creador = tarjeta.creator;
    const std::optional<QString> nombreCreador =
        f.creador ? std::optional<QString>(f.creador->name) : std::optional<QString>();
    f.origen = origenDeTarea(tarea, nombreCreador);
    f.fechaDeCreacion = _fechaDeCreacion(enteroDeNumero(campo(tarea, "createdAtMs")), reloj);
    f.textoDeCreada = _textoDeCreada(f.fechaDeCreacion, nombreCreador);
    // In the user's own chat there is no group name, and the team is the user alone instead of the
    // member list.
    const bool conmigo = contexto.chat && esVerdadero(*contexto.chat, "isSelf");
    if (contexto.chat && !conmigo) f.grupo = textoDe(*contexto.chat, "name").value_or(QString()).trimmed();
    if (contexto.tablero) f.etiquetas = contexto.tablero->etiquetas;
    f.columna = columnaDeLaTarea(f, contexto.tablero);
    if (conmigo) {
        if (!contexto.nombreDelUsuario.trimmed().isEmpty()) f.teamMembers << contexto.nombreDelUsuario.trimmed();
    } else {
        f.teamMembers = contexto.miembros;
    }
    // A path that gives no address is left out, so fotoDe finds nothing for that name.
    for (const auto& [nombre, ruta] : contexto.avatares)
        if (const auto url = ApiConfig::mediaUrl(ruta)) f.memberAvatars[nombre] = *url;
    f.pregunta = PreguntaDeTicket::de(tarea);
    f.puedeResponder = !f.taskId.isEmpty() && !esVerdadero(tarea, "closed");
    f.adjuntos = adjuntosDeTicket(campo(tarea, "attachments") ? *campo(tarea, "attachments") : Json::array());
    return f;
}

}  // namespace tolvan

/*
 * Turns a message and its delivery receipts into the texts and lists that an info sheet shows,
 * with no state of its own. The receipts object already splits the people into groups; _secciones
 * gives each group a title, a key and a sentence for when it is empty, and seccion converts its
 * people one by one through personaDeInfo. Times pass through horaDeAcuse with the clock the
 * caller hands in, so one call uses the same clock throughout.
 */
#include "features/workspace/presentation/widgets/menu_de_mensaje/reglas_de_info_mensaje.h"

namespace tolvan {
namespace {

// The caller chooses which receipt time counts and passes it as momento; the person's own time
// fields are not looked at here.
PersonaDeInfo personaDeInfo(const AcuseDePersona& p, std::optional<int64_t> momento, const RelojLocal& reloj) {
    PersonaDeInfo r;
    r.userId = p.userId;
    r.nombre = p.name.isEmpty() ? QStringLiteral("Sin nombre") : p.name;
    r.avatarUrl = p.avatarUrl;
    // Someone who left is told first, also when it was an agent.
    if (!p.isMember) {
        r.detalle = QStringLiteral("Ya no está en el chat");
    } else if (p.isAgent) {
        r.detalle = QStringLiteral("Agente");
    }
    r.hora = horaDeAcuse(momento, reloj);
    return r;
}

// tiempo is a pointer to the member holding the time to show, so one function serves both read and
// delivered times. With nullptr the people get no time at all.
SeccionDeInfo seccion(TipoDeSeccion tipo, const char* titulo, const char* clave,
                      const std::vector<AcuseDePersona>& lista, std::optional<int64_t> AcuseDePersona::*tiempo,
                      QString textoVacio, const RelojLocal& reloj) {
    // Titles are read as UTF-8 because they carry accents; the keys are plain ASCII. The last
    // field, the note, starts empty and is filled by the caller that needs one.
    SeccionDeInfo s{tipo, QString::fromUtf8(titulo), QString::fromLatin1(clave), {}, std::move(textoVacio), {}};
    for (const AcuseDePersona& p : lista)
        s.personas.push_back(personaDeInfo(p, tiempo ? p.*tiempo : std::nullopt, reloj));
    return s;
}

}  // namespace

// Text messages and types not listed here give nullopt, that is, no icon.
std::optional<TipoDeIconoDeMensaje> _iconoDelMensaje(const MensajeParaInfo& m) {
    if (m.tipo == QLatin1String("image")) return TipoDeIconoDeMensaje::imagen;
    if (m.tipo == QLatin1String("audio")) return TipoDeIconoDeMensaje::microfono;
    if (m.tipo == QLatin1String("video")) return TipoDeIconoDeMensaje::video;
    if (m.tipo == QLatin1String("sticker")) return TipoDeIconoDeMensaje::carita;
    if (m.tipo == QLatin1String("file")) return TipoDeIconoDeMensaje::documento;
    return std::nullopt;
}

// Audio and stickers ignore any text they carry. A file with the text " plan.pdf " gives "Archivo:
// plan.pdf", while one with only spaces gives "Archivo".
QString _resumenDelMensaje(const MensajeParaInfo& m) {
    const QString t = m.texto.trimmed();
    if (m.tipo == QLatin1String("image")) return t.isEmpty() ? QStringLiteral("Imagen") : t;
    if (m.tipo == QLatin1String("audio")) return QStringLiteral("Nota de voz");
    if (m.tipo == QLatin1String("video")) return t.isEmpty() ? QStringLiteral("Video") : t;
    if (m.tipo == QLatin1String("sticker")) return QStringLiteral("Sticker");
    if (m.tipo == QLatin1String("file"))
        return t.isEmpty() ? QStringLiteral("Archivo") : QStringLiteral("Archivo: ") + t;
    return t;
}

QString horaDeAcuse(std::optional<int64_t> ms, const RelojLocal& reloj) { return momentoLabel(ms, QString(), reloj); }

// acuses may be null, and is tested before its sentAt is read.
std::optional<int64_t> horaDeEnvio(const MensajeParaInfo& m, const AcusesDeMensaje* acuses) {
    if (acuses && acuses->sentAt) return acuses->sentAt;
    return m.createdAtMs;
}

QString textoSinDestinatarios() {
    return QStringLiteral("Este mensaje no tiene destinatarios: en este chat estás solo vos.");
}

std::vector<SeccionDeInfo> _secciones(const AcusesDeMensaje& a, const RelojLocal& reloj) {
    if (a.recipients.empty()) return {};
    // Kept in a variable because it fills the first section and also chooses the empty text of the
    // second: "nobody got it" would be untrue once someone has read it.
    const std::vector<AcuseDePersona> leidos = a.leidos();
    std::vector<SeccionDeInfo> r;
    r.push_back(seccion(TipoDeSeccion::leido, "Leído por", "info-leido", leidos, &AcuseDePersona::readAt,
                        QStringLiteral("Todavía nadie lo leyó."), reloj));
    r.push_back(seccion(TipoDeSeccion::entregado, "Entregado a", "info-entregado", a.entregados(),
                        &AcuseDePersona::deliveredAt,
                        leidos.empty() ? QStringLiteral("Todavía no le llegó a nadie.")
                                       : QStringLiteral("Nadie lo recibió sin leerlo."),
                        reloj));
    r.push_back(seccion(TipoDeSeccion::pendiente, "Pendiente", "info-pendiente", a.pendientes(), nullptr,
                        QStringLiteral("No queda nadie pendiente."), reloj));
    // The first three sections stay even when empty, each with its sentence; this one exists only
    // with people in it, so it needs no empty text. The result therefore has 0, 3 or 4 sections.
    const std::vector<AcuseDePersona> sinDatos = a.sinDatos();
    if (!sinDatos.empty()) {
        SeccionDeInfo s =
            seccion(TipoDeSeccion::sinDatos, "Sin datos", "info-sin-datos", sinDatos, nullptr, QString(), reloj);
        s.nota = QStringLiteral(
            "No hay registro para estas personas: el mensaje es anterior al registro por persona, se sumaron "
            "después al chat o son agentes, que no avisan cuando leen.");
        r.push_back(std::move(s));
    }
    return r;
}

}  // namespace tolvan

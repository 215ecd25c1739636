/*
 * Derives what the reactions pill and panel show from a message's grouped reactions, without
 * storing anything. The functions about a person test `esMio` before looking at the name or id, so
 * my own row is worded and keyed the same whatever those hold. Other people's labels go through
 * `nombreMostrado`, which also covers an empty name.
 */
#include "features/workspace/presentation/widgets/contenido/reglas_de_reacciones.h"

namespace tolvan {

QStringList ReglasDeReacciones::emojisDeLaPastilla(const ReaccionesDeMensaje& r) {
    QStringList out;
    for (const auto& g : r.grupos()) {
        // Tested before adding, so seven groups give five emojis and the loop stops at the sixth.
        if (out.size() == kEmojisEnLaPastilla) break;
        out << g.emoji;
    }
    return out;
}

std::optional<QString> ReglasDeReacciones::totalDeLaPastilla(const ReaccionesDeMensaje& r) {
    // A single reaction is already told by its emoji, so no number goes beside it.
    if (r.total() <= 1) return std::nullopt;
    return QString::number(r.total());
}

std::optional<QString> ReglasDeReacciones::filtroEfectivo(const ReaccionesDeMensaje& r,
                                                          const std::optional<QString>& filtro) {
    // The filter is checked against the present groups each time: if the last 👍 is withdrawn while
    // it is chosen, the panel goes back to showing all instead of an empty list.
    if (!filtro) return std::nullopt;
    for (const auto& g : r.grupos())
        if (g.emoji == *filtro) return filtro;
    return std::nullopt;
}

QString ReglasDeReacciones::lineaSinNombre(int64_t sinNombre, bool hayListados) {
    if (sinNombre <= 0) return {};
    // The line continues the rows when there are some: 3 gives "y 3 personas más" below them, but
    // "3 personas reaccionaron" when it stands alone.
    if (hayListados)
        return sinNombre == 1 ? QStringLiteral("y 1 persona más")
                              : QStringLiteral("y ") + QString::number(sinNombre) + QStringLiteral(" personas más");
    return sinNombre == 1 ? QStringLiteral("1 persona reaccionó")
                          : QString::number(sinNombre) + QStringLiteral(" personas reaccionaron");
}

QString ReglasDeReacciones::textoDeSumar(const ReaccionesDeMensaje& r) {
    return r.miReaccion() ? QStringLiteral("Cambiar mi reacción") : QStringLiteral("Sumar mi reacción");
}

QString ReglasDeReacciones::etiquetaDeTodas(const ReaccionesDeMensaje& r) {
    return QStringLiteral("Todas, ") + r.titulo();
}

QString ReglasDeReacciones::etiquetaDeGrupo(const GrupoDeReaccion& g) {
    return g.emoji + QStringLiteral(", ") +
           (g.count == 1 ? QStringLiteral("1 reacción") : QString::number(g.count) + QStringLiteral(" reacciones"));
}

QString ReglasDeReacciones::nombreMostrado(const PersonaQueReacciono& p) {
    if (p.esMio) return QStringLiteral("Vos");
    return p.name.isEmpty() ? QStringLiteral("Alguien que ya no está en el chat") : p.name;
}

QString ReglasDeReacciones::claveDePersona(const PersonaQueReacciono& p) {
    if (p.esMio) return QStringLiteral("reaccion-persona-yo");
    // The id is preferred because names can repeat or change; without one, the shown name keeps
    // the suffix from being empty.
    return QStringLiteral("reaccion-persona-") + (p.userId ? *p.userId : nombreMostrado(p));
}

QString ReglasDeReacciones::etiquetaDePersona(const PersonaQueReacciono& p) {
    // My own label needs the second person, "reaccionaste", so it can't share the sentence below.
    if (p.esMio) return QStringLiteral("Vos, reaccionaste con ") + p.emoji;
    return nombreMostrado(p) + QStringLiteral(", reaccionó con ") + p.emoji;
}

}  // namespace tolvan

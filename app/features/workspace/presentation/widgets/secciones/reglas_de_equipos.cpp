/*
 * Turns a team's data and the organisation's people into the texts, buttons and notices of the
 * teams views. `_personasDe` joins a team's members to their people, and its sorted list is what
 * the counting and wording functions take as `integrantes`. Buttons and notices read the team
 * itself instead: membership, visitor status, reservation and the presence of a `chatId` decide
 * them, together with the organisation's permissions. The functions keep no state, so a change in
 * the data shows only when they are called again.
 */
#include "features/workspace/presentation/widgets/secciones/reglas_de_equipos.h"

#include <algorithm>

namespace tolvan {

namespace {

QString contado(int64_t n, const char* uno, const char* varios) {
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? uno : varios);
}

// A reserved team seen from outside; its own members see it like any other team.
bool ajenoReservado(const Equipo& equipo) { return equipo.reservado && !equipo.soyMiembro; }

}  // namespace

const Equipo* _equipoPorId(const EquiposEstado& equipos, const QString& id) { return equipos.porId(id); }

std::vector<_Integrante> _personasDe(const std::vector<AvailabilityPerson>& people, const Equipo& equipo) {
    // A team has a handful of members and the organisation many people: each member is
    // looked for, rather than every person indexed for every team card.
    std::vector<_Integrante> integrantes;
    for (const EquipoMiembro& m : equipo.miembros) {
        const auto it = std::find_if(people.begin(), people.end(),
                                     [&m](const AvailabilityPerson& p) { return p.userId == m.userId; });
        // A member missing from `people` is dropped unless responsible, so the result can be
        // shorter than `miembros`. With a responsible member and a plain one both missing, only
        // the first stays, with an empty `persona` that later readers must check.
        if (it == people.end() && !m.responsable) continue;
        _Integrante i{m.userId, m.responsable, std::nullopt};
        if (it != people.end()) i.persona = *it;
        integrantes.push_back(std::move(i));
    }
    const auto nombre = [](const _Integrante& i) { return i.persona ? i.persona->name.toLower() : QString(); };
    // Responsible members come first, then names in lower case. "Ana" and "ana" tie, and the
    // stable sort leaves them in member order; an entry without a person sorts as an empty name,
    // ahead of the named ones in its group.
    std::stable_sort(integrantes.begin(), integrantes.end(), [&](const _Integrante& a, const _Integrante& b) {
        if (a.responsable != b.responsable) return a.responsable;
        return QString::compare(nombre(a), nombre(b), Qt::CaseSensitive) < 0;
    });
    return integrantes;
}

// An entry without a person, or whose `online` is unknown, counts as not connected.
int conectadosDe(const std::vector<_Integrante>& integrantes) {
    return static_cast<int>(std::count_if(integrantes.begin(), integrantes.end(), [](const _Integrante& i) {
        return i.persona && i.persona->online.value_or(false);
    }));
}

// A responsible member of a team with a group and 3 open tasks gets "Sos responsable · 3 tareas
// abiertas". An outsider to a reserved team gets "Reservado" in place of the task count. When
// nothing applies the text is empty.
QString informacionDeTarjeta(const Equipo& equipo, const std::optional<QString>& miId) {
    QStringList partes;
    if (equipo.esResponsable(miId)) partes << QStringLiteral("Sos responsable");
    if (!ajenoReservado(equipo) && equipo.chatId) {
        partes << (equipo.tareasAbiertas == 0 ? QStringLiteral("Sin tareas abiertas")
                                              : contado(equipo.tareasAbiertas, "tarea abierta", "tareas abiertas"));
    }
    if (ajenoReservado(equipo)) partes << QStringLiteral("Reservado");
    return partes.join(QStringLiteral(" · "));
}

// With no resolved members it falls back to the team's own `cantidadMiembros`. The singular needs
// both numbers to be 1: "1 de 1 conectado", but "1 de 4 conectados".
QString conteoDeTarjeta(const Equipo& equipo, const std::vector<_Integrante>& integrantes) {
    if (integrantes.empty()) return contado(equipo.cantidadMiembros, "integrante", "integrantes");
    const int total = static_cast<int>(integrantes.size());
    const int online = conectadosDe(integrantes);
    return QStringLiteral("%1 de %2 %3")
        .arg(online)
        .arg(total)
        .arg(online == 1 && total == 1 ? QStringLiteral("conectado") : QStringLiteral("conectados"));
}

QString masDeTarjeta(const std::vector<_Integrante>& integrantes) {
    const int mas = static_cast<int>(integrantes.size()) - kAvataresDeTarjeta;
    return mas > 0 ? QStringLiteral("+%1").arg(mas) : QString();
}

QString informacionDeEquipo(const Equipo& equipo, const std::vector<_Integrante>& integrantes) {
    // The size comes from the full member list, not from `integrantes`, so members without a known
    // person still count: 5 members with 2 connected read "5 integrantes, 2 conectados."
    const int64_t tamano =
        equipo.miembros.empty() ? equipo.cantidadMiembros : static_cast<int64_t>(equipo.miembros.size());
    QString frase = contado(tamano, "integrante", "integrantes");
    if (!integrantes.empty())
        frase += QStringLiteral(", ") + contado(conectadosDe(integrantes), "conectado", "conectados");
    frase += u'.';
    const QString descripcion = equipo.descripcion.value_or(QString()).trimmed();
    return descripcion.isEmpty() ? frase : descripcion + u' ' + frase;
}

// The first matching case wins. A visitor keeps the way into the group even when `permitirVisitas`
// is off, since that permission is asked only of those not yet visiting. Without a group there is
// no first button.
BotonesDeEquipo botonesDeEquipo(const Equipo& equipo, const EquiposEstado& estado) {
    BotonesDeEquipo b;
    const bool conGrupo = equipo.chatId.has_value();
    if (equipo.soyMiembro && conGrupo) {
        b.primero = PrimerBotonDeEquipo::abrirGrupo;
    } else if (!equipo.soyMiembro && equipo.soyVisita && conGrupo) {
        b.primero = PrimerBotonDeEquipo::abrirGrupoVisita;
    } else if (estado.permitirVisitas && !equipo.soyMiembro && !equipo.reservado && conGrupo) {
        b.primero = PrimerBotonDeEquipo::entrarDeVisita;
    }
    // A reserved team can be asked for a task even when no `chatId` is present; any other team
    // needs its group.
    b.pedirTarea = (equipo.soyMiembro || estado.permitirPedidos) && (conGrupo || equipo.reservado);
    return b;
}

// The reserved case comes first, so it also applies to a visitor. After it, a member is told only
// of a missing group, and an outsider gets no notice while visiting or able to visit.
std::optional<AvisoDeEquipo> avisoDeEquipo(const Equipo& equipo, const EquiposEstado& estado) {
    const QString sinGrupo = QStringLiteral("El equipo no tiene grupo por ahora.");
    if (ajenoReservado(equipo)) {
        return AvisoDeEquipo{QStringLiteral("equipo-reservado-aviso"), QStringLiteral("Este equipo es reservado"),
                             QStringLiteral("Solo sus integrantes ven el grupo y las tareas. Podés escribirle a "
                                            "alguien del equipo.")};
    }
    if (equipo.soyMiembro) {
        if (equipo.chatId) return std::nullopt;
        return AvisoDeEquipo{QString(), QString(), sinGrupo};
    }
    const bool visitable = estado.permitirVisitas && !equipo.reservado && equipo.chatId;
    if (equipo.soyVisita || visitable) return std::nullopt;
    // Reached by outsiders who cannot visit; the `chatId` tells whether visits being off or the
    // lack of a group is given as the reason.
    return AvisoDeEquipo{QStringLiteral("equipo-sin-visitas"), QString(),
                         equipo.chatId ? QStringLiteral("Las visitas a otros equipos están apagadas. Escribile a "
                                                        "alguien del equipo.")
                                       : sinGrupo};
}

QString subtituloDeIntegrante(const _Integrante& integrante) {
    QString texto = integrante.responsable ? QStringLiteral("Responsable") : QStringLiteral("Integrante");
    if (integrante.persona && integrante.persona->isSelf) texto += QStringLiteral(" · Vos");
    return texto;
}

// Counts everyone in `people`, whether or not they belong to a team: "3 equipos · 1 persona · 0
// conectadas".
QString resumenDeEquipos(int equipos, const std::vector<AvailabilityPerson>& people) {
    const int personas = static_cast<int>(people.size());
    const int conectadas = static_cast<int>(std::count_if(
        people.begin(), people.end(), [](const AvailabilityPerson& p) { return p.online.value_or(false); }));
    return QStringList{contado(equipos, "equipo", "equipos"), contado(personas, "persona", "personas"),
                       contado(conectadas, "conectada", "conectadas")}
        .join(QStringLiteral(" · "));
}

// The state is put in even when empty, while missing assignees or due text leave no stray
// separator: two assignees and no due text give the state, " · " and "Ana, Luis".
QString subtituloDeTareaDeEquipo(const QString& estado, const QStringList& asignados, const QString& vence) {
    QStringList partes{estado};
    if (!asignados.isEmpty()) partes << asignados.join(QStringLiteral(", "));
    if (!vence.isEmpty()) partes << vence;
    return partes.join(QStringLiteral(" · "));
}

}  // namespace tolvan

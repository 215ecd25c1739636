#pragma once

// What the teams views say and offer, as pure functions of the sections' data: a team's
// people in their order, the texts of a team's card and detail, which buttons a team's page
// offers and why a visit is not possible, and the wide view's summary line.

#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolvan {

// One member of a team as the teams views show it.
struct _Integrante {
    QString userId;
    bool responsable = false;
    std::optional<AvailabilityPerson> persona;  // among the loaded people, or none
};

// The first team with that id, or nullptr.
const Equipo* _equipoPorId(const EquiposEstado& equipos, const QString& id);
// The team's members with their person: those without one are left out unless responsible;
// responsible members first, then by name lower-cased (none counts as empty), in code units.
std::vector<_Integrante> _personasDe(const std::vector<AvailabilityPerson>& people, const Equipo& equipo);
// How many of them are online.
int conectadosDe(const std::vector<_Integrante>& integrantes);

// A card's information line: "Sos responsable", the open tasks (when the team has a group
// and is not a foreign reserved team) or "Reservado", joined by " · ".
QString informacionDeTarjeta(const Equipo& equipo, const std::optional<QString>& miId);
// A card's count text: "2 de 8 conectados" with people, "3 integrantes" without.
QString conteoDeTarjeta(const Equipo& equipo, const std::vector<_Integrante>& integrantes);
inline constexpr int kAvataresDeTarjeta = 5;
// "+" and the people beyond the first five; empty when there are none.
QString masDeTarjeta(const std::vector<_Integrante>& integrantes);

// The detail's information line: the description (when there is one), a space and the size
// sentence ("4 integrantes, 0 conectados.").
QString informacionDeEquipo(const Equipo& equipo, const std::vector<_Integrante>& integrantes);

// The detail's buttons.
enum class PrimerBotonDeEquipo { ninguno, abrirGrupo, abrirGrupoVisita, entrarDeVisita };
struct BotonesDeEquipo {
    PrimerBotonDeEquipo primero = PrimerBotonDeEquipo::ninguno;
    bool pedirTarea = false;
    bool operator==(const BotonesDeEquipo&) const = default;
};
BotonesDeEquipo botonesDeEquipo(const Equipo& equipo, const EquiposEstado& estado);

// The detail's notice: why a visit is not possible, or that the team is reserved.
struct AvisoDeEquipo {
    QString clave;  // "equipo-reservado-aviso", "equipo-sin-visitas" or empty
    QString titulo;
    QString texto;
    bool operator==(const AvisoDeEquipo&) const = default;
};
// Nothing when the team shows no notice.
std::optional<AvisoDeEquipo> avisoDeEquipo(const Equipo& equipo, const EquiposEstado& estado);

// A member row's subtitle: "Responsable" or "Integrante", and " · Vos" for the user.
QString subtituloDeIntegrante(const _Integrante& integrante);

// The wide view's summary: "3 equipos · 12 personas · 5 conectadas", each word singular when
// its own count is exactly 1.
QString resumenDeEquipos(int equipos, const std::vector<AvailabilityPerson>& people);

// A member task row's subtitle: the state's name, the assignees, the due date, by " · ".
QString subtituloDeTareaDeEquipo(const QString& estado, const QStringList& asignados, const QString& vence);

}  // namespace tolvan

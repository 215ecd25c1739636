#pragma once

// The rules of the event bubble and the attendance sheet: the actions both report, the keys
// of the answer buttons, the texts of the date line and of who is going, which control the
// bubble shows under its card, and what the sheet shows with its groups of people.

#include "features/workspace/domain/models/evento.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace tolvan {

class Clock;

// What the user asked of an event; answers map to the action of the same name.
enum class AccionDeEvento { voy, noVoy, talVez, verAsistencia, editar, cancelar };

struct ReglasDeEvento {
    static constexpr double kPasoDeCara = 14;
    static constexpr double kLadoDeCara = 23;
    static constexpr int kCarasMaximas = 3;

    static AccionDeEvento accionDe(RespuestaDeAsistencia respuesta);
    // "evento-responder-" and the answer's wire value.
    static QString claveDeRespuesta(RespuestaDeAsistencia respuesta);
    // "detalle-responder-" and the answer's wire value.
    static QString claveDeRespuestaEnDetalle(RespuestaDeAsistencia respuesta);

    // Nobody going: the attendance summary; "1 va"; "n van".
    static QString textoDeQuienesVan(const AsistenciaDeEvento& asistencia);
    // "Cancelado · " or "Finalizó · " before the relative date when so.
    static QString fechaConEstado(const Evento& evento, const Clock& reloj);
    // The card's accessibility label, its parts joined by ". ".
    static QString etiquetaDeTarjeta(const Evento& evento, const Clock& reloj);
    // The first three people going.
    static QList<PersonaDeAsistencia> caras(const AsistenciaDeEvento& asistencia);

    // The control under the bubble's card.
    enum class Control { ninguno, agregarAlCalendario, editar, respuestas };
    static Control controlDe(const Evento& evento, bool esMio, bool enviado, const Clock& reloj);

    // What the attendance sheet shows besides the details.
    struct VistaDeDetalle {
        bool agregarAlCalendario = false;
        bool notaSinAsistencia = false;
        bool filaDeRespuestas = false;
        bool botonesDeCreador = false;
        bool grupos = false;
        QString resumen;  // "Evento cancelado · " before the summary when cancelled
    };
    static VistaDeDetalle detalleDe(const Evento& evento, bool esMio, const Clock& reloj);

    // One group of people in the sheet; only groups counting at least one are made.
    struct Seccion {
        QString titulo;
        int64_t cuantos = 0;
        QList<PersonaDeAsistencia> personas;
        bool conHora = true;
        QString clave;  // "asistencia-seccion-" and the group's suffix
    };
    static std::vector<Seccion> secciones(const AsistenciaDeEvento& asistencia);
};

}  // namespace tolvan

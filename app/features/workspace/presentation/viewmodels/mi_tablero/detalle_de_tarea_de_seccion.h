#pragma once

// What the sections' task page shows of one task, read once from the sections' copy of it:
// the title and its badges, the question block, the chat line, the due line, the
// description, the photos, the state and whether the user may change it, the people, the
// progress line, the subtasks and the activity lines, and what "Copiar tarea" and "Ir al
// chat" take.

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

struct SubtareaDelDetalle {
    QString id;
    QString titulo;
    bool hecha = false;
    bool operator==(const SubtareaDelDetalle&) const = default;
};

struct DetalleDeTareaDeSeccion {
    QString id;
    QString titulo;
    QString chatId;
    QString chatName;
    bool personal = false;
    bool pregunta = false;
    bool respondida = false;
    bool critica = false;
    // The question block (a question ticket, or a task born from one), and whether it takes an
    // answer here (the task is not closed).
    std::optional<PreguntaDeTicket> bloqueDePregunta;
    bool puedeResponder = false;
    FechaLimiteVista vence;
    QString notas;  // as written; shown when not blank
    std::vector<FotoVisible> fotos;
    TaskWorkflow estado = TaskWorkflow::active;
    bool puedeMover = false;
    std::vector<TaskCardPerson> personas;
    std::optional<QString> progreso;  // the line under the bar; none: no progress part
    double fraccion = 0;
    std::vector<SubtareaDelDetalle> subtareas;
    std::vector<QString> actividad;
    std::optional<QString> messageId;
    // "Copiar tarea": the raw title and notes (missing ones empty).
    QString tituloParaCopiar;
    QString notasParaCopiar;
};

// The progress line: "P% · done de total subtareas hechas", or "P% completado" without
// subtasks, none with neither; P the progress in percent, rounded half away from zero.
std::optional<QString> textoDeProgreso(double progress, int hechas, int total);
// "Foto" for one, "Fotos (N)" for more; empty for none.
QString encabezadoDeFotos(int cantidad);

// `foto`: the sections' snapshot the people are looked up in (none: no one is known).
DetalleDeTareaDeSeccion detalleDeTarea(const MobileTask& task, const FotoDeSecciones* foto, bool puedeMover,
                                       const RelojLocal& reloj = RelojLocal::delSistema());

}  // namespace tolvan

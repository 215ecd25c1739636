#pragma once

// The message-to-task sheet apart from its widgets: what it was opened with, what the user has
// chosen so far, what may be done with it (create, change the destination, add subtasks), the
// signature that tells whether anything changed since it opened, the texts that follow the
// choices, and the result it closes with. The sheet's widgets write the texts typed into it
// here and redraw from it after every change.

#include "core/ui/portapapeles/portapapeles.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/viewmodels/sugerencias_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_para_equipo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tolvan {

// How the sheet is opened; fixed for its life.
struct ParametrosDeMensajeAHito {
    QString tituloDeHoja;
    QString tituloSugerido;
    QString miNombre;
    std::vector<GrupoDestino> grupos;
    bool elegirGrupo = false;
    bool variosDestinos = false;
    bool cambiarGrupo = false;
    QString columna = QStringLiteral("Pendiente");
    QString columnaEnOtroGrupo = QStringLiteral("Pendiente");
    QString descripcionInicial;
    std::optional<FotoDeHito> fotoDelMensaje;
    QStringList responsablesIniciales;
    bool compacta = false;
    // Set: the sheet asks a team for the task (the request form) instead of creating it.
    std::optional<TareaParaEquipo> paraEquipo;
};

// What the sheet closes with when the user creates.
struct DatosDeHito {
    QString titulo;
    QStringList responsables;
    QString fecha;
    GrupoDestino grupo;
    std::vector<GrupoDestino> grupos;
    bool personal = false;
    std::optional<QString> descripcion;
    bool copiarFoto = true;
    std::vector<ImagenPegada> fotos;
    EleccionDeTicket ticket;
    QStringList subtareas;
    // The request form's choice: the team asked, and the person who takes it on (none: the
    // whole team).
    std::optional<EquipoDestino> equipo;
    std::optional<PersonaDeEquipo> persona;
};

// One line of the request form's summary of what the request leaves behind.
struct LineaDelResumen {
    enum class Icono { desde, enlace, historial, chat };
    Icono icono;
    QString texto;
};

struct SubtareaEnHoja {
    int numero = 0;  // running number, for the row's key
    QString texto;
};

class MensajeAHitoSheetState {
public:
    static constexpr int kMaximoDeSubtareas = 50;

    explicit MensajeAHitoSheetState(ParametrosDeMensajeAHito hoja);

    const ParametrosDeMensajeAHito& hoja() const { return hoja_; }

    // The fields; the widgets write the texts, the operations below the rest.
    QString _titulo;
    QString _descripcion;
    std::optional<GrupoDestino> _grupo;
    bool _gruposAbiertos = false;
    std::set<QString> _idsElegidos;
    QStringList _responsables;
    QString _fecha;
    TipoDeTicket _tipo = TipoDeTicket::tarea;
    bool _importante = false;
    bool _copiarFoto = true;
    std::vector<SubtareaEnHoja> _subtareas;
    int _siguienteSubtarea = 0;
    QString _nuevaSubtarea;
    std::vector<FotoDeHito> _fotosPegadas;
    bool _creando = false;
    // The request form (with `paraEquipo`).
    bool _paraPersona = false;
    std::optional<EquipoDestino> _equipo;
    std::optional<PersonaDeEquipo> _persona;
    bool _equiposAbiertos = false;
    bool _personasAbiertas = false;

    // Derived values.
    QString _yo() const { return hoja_.miNombre.trimmed(); }
    bool _meEncargo() const { return !_yo().isEmpty() && _responsables.contains(_yo()); }
    bool _personal() const { return hoja_.variosDestinos && _idsElegidos.empty(); }
    std::vector<FotoDeHito> _fotos() const;
    bool _sePuedeCambiar() const { return hoja_.cambiarGrupo && hoja_.grupos.size() > 1; }
    bool _aOtroGrupo() const;
    std::vector<GrupoDestino> _gruposElegidos() const;
    bool _sePuedeCrear() const;
    QStringList _subtareasFinales() const;
    QString _firma() const;
    bool _hayCambios() const { return !_creando && _firma() != _firmaInicial; }
    bool subtareasLlenas() const { return static_cast<int>(_subtareas.size()) >= kMaximoDeSubtareas; }
    bool paraEquipo() const { return hoja_.paraEquipo.has_value(); }
    std::optional<EquipoDestino> _equipoInicial() const;
    // Who can be chosen: once each, by name regardless of case.
    std::vector<PersonaDeEquipo> _personas() const;
    std::vector<EquipoDestino> _equiposDe(const PersonaDeEquipo& persona) const;
    std::optional<EquipoRef> _desdeVisible() const;
    QString _paraQuien() const;
    bool _sePuedeCrearParaEquipo() const;

    // Operations.
    void _alternar(const QString& nombre);
    void _elegirGrupo(const GrupoDestino& destino);
    void _alternarGrupo(const GrupoDestino& destino);
    void _soloParaMi();
    void _agregarFoto(const QByteArray& bytes, const QString& name, const QString& type);
    void _quitarFoto(const FotoDeHito& foto);
    // True when a row was added.
    bool _agregarSubtarea();
    void _quitarSubtarea(int indice);
    void _moverSubtarea(int anterior, int nuevo);
    // The result, once: nothing while creating, without a destination or without a title.
    std::optional<DatosDeHito> _crear();
    void _elegirEquipo(const EquipoDestino& equipo);
    void _elegirPersona(const PersonaDeEquipo& persona);
    // The request form's result, once: nothing unless it may be sent.
    std::optional<DatosDeHito> _crearParaEquipo();

    // The texts that follow the choices.
    QString fraseDeAyuda() const;
    // "Tablero de destino", "Destino", "Grupo", or empty (no destination block).
    QString etiquetaDeDestino() const;
    QString etiquetaDelTitulo() const;
    QString etiquetaDeResponsables() const;
    QString etiquetaDeSubtareas() const;
    QString etiquetaDeFotos() const;
    // The detail under the chosen destination's name (empty: none).
    QString detalleDelDestino() const;
    // Who may be assigned and their photos.
    QStringList candidatos() const;
    std::map<QString, QString> fotosDeCandidatos() const;
    // The request form's texts: its summary, the create button, the person selector's detail.
    std::vector<LineaDelResumen> lineasDelResumen() const;
    QString textoDelBotonParaEquipo() const;
    QString detalleDeLaPersona() const;

private:
    ParametrosDeMensajeAHito hoja_;
    QString _firmaInicial;
};

}  // namespace tolvan

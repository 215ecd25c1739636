/*
 * Keeps what the user has entered in the sheet that turns a message into a task, and builds the
 * data for creating it. The sheet's parameters select between a form for one group, one with
 * several destinations and a request to a team, and the methods branch on them. Choosing a
 * destination also prunes the people who do not fit it, so the choices have to go through these
 * methods rather than straight to the fields. Both creation paths validate, raise _creando and
 * return the data, or nothing if something is lacking. The texts shown are derived from the same
 * state on each call.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/estado_de_mensaje_a_hito.h"

#include <algorithm>

namespace tolvan {
namespace {

QString siONo(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A pasted photo's extension: what follows the name's last point, "png" without one.
QString extensionDe(const QString& nombre) {
    // "foto.final.jpg" gives "jpg": only what follows the last point counts.
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    return punto < 0 ? QStringLiteral("png") : nombre.mid(punto + 1);
}

}  // namespace

MensajeAHitoSheetState::MensajeAHitoSheetState(ParametrosDeMensajeAHito hoja) : hoja_(std::move(hoja)) {
    _titulo = hoja_.tituloSugerido;
    _descripcion = hoja_.descripcionInicial;
    // A sole group is chosen outright, and so is the first of several when the sheet allows
    // changing it; otherwise _grupo stays empty until the user picks.
    if (hoja_.grupos.size() == 1 || (hoja_.cambiarGrupo && !hoja_.grupos.empty())) _grupo = hoja_.grupos.front();
    _responsables = hoja_.responsablesIniciales;
    _equipo = _equipoInicial();
    // Taken last, since it reads the fields filled above; a later _firma() that differs from it
    // means the form has changed.
    _firmaInicial = _firma();
}

std::vector<FotoDeHito> MensajeAHitoSheetState::_fotos() const {
    std::vector<FotoDeHito> r;
    // The message's photo goes first and only while its copy is wanted; the pasted ones follow in
    // the order they were added.
    if (_copiarFoto && hoja_.fotoDelMensaje) r.push_back(*hoja_.fotoDelMensaje);
    r.insert(r.end(), _fotosPegadas.begin(), _fotosPegadas.end());
    return r;
}

bool MensajeAHitoSheetState::_aOtroGrupo() const {
    // The first group of the sheet stands for the current one, so any other choice counts as
    // another group.
    return _sePuedeCambiar() && _grupo && _grupo->id != hoja_.grupos.front().id;
}

std::vector<GrupoDestino> MensajeAHitoSheetState::_gruposElegidos() const {
    std::vector<GrupoDestino> r;
    // Walking the sheet's groups gives the result their order, whatever the order of the ids, and
    // drops ids that match no group.
    for (const GrupoDestino& g : hoja_.grupos)
        if (_idsElegidos.count(g.id)) r.push_back(g);
    return r;
}

bool MensajeAHitoSheetState::_sePuedeCrear() const {
    if (paraEquipo()) return _sePuedeCrearParaEquipo();
    // With several destinations no group is required, because _crear falls back to the user's own
    // board.
    return !_creando && (hoja_.variosDestinos || _grupo) && !_titulo.trimmed().isEmpty();
}

QStringList MensajeAHitoSheetState::_subtareasFinales() const {
    QStringList r;
    for (const SubtareaEnHoja& s : _subtareas) {
        const QString t = s.texto.trimmed();
        if (!t.isEmpty()) r << t;
    }
    // Text typed but not yet added still counts, unless the list is full. Rows "a" and "  " with
    // "b" pending give "a" and "b".
    const QString nueva = _nuevaSubtarea.trimmed();
    if (!nueva.isEmpty() && !subtareasLlenas()) r << nueva;
    return r;
}

QString MensajeAHitoSheetState::_firma() const {
    // Ids and assignees are sorted on copies, so picking Ana and then Beto matches picking them
    // the other way round. Subtasks are left in order because their order is part of the task.
    QStringList ids(_idsElegidos.begin(), _idsElegidos.end());
    ids.sort();
    QStringList responsables = _responsables;
    responsables.sort();
    const QString nulo = QStringLiteral("null");
    const QStringList partes = {
        _titulo.trimmed(),
        _descripcion.trimmed(),
        _grupo ? _grupo->id : nulo,
        ids.join(QLatin1Char(',')),
        responsables.join(QLatin1Char(',')),
        _fecha,
        _tipo.toString(),
        siONo(_importante),
        siONo(_copiarFoto),
        QString::number(_fotosPegadas.size()),
        siONo(_paraPersona),
        _equipo ? _equipo->id : nulo,
        _persona ? _persona->userId : nulo,
        _subtareasFinales().join(QChar(1)),
    };
    // Control characters separate the fields, so that text moving from one field to the next
    // cannot give the same result, as "ab", "c" and "a", "bc" would if simply joined.
    return partes.join(QChar(0));
}

void MensajeAHitoSheetState::_alternar(const QString& nombre) {
    if (_responsables.contains(nombre)) {
        _responsables.removeAll(nombre);
    } else {
        _responsables << nombre;
    }
}

void MensajeAHitoSheetState::_elegirGrupo(const GrupoDestino& destino) {
    _grupo = destino;
    _gruposAbiertos = false;
    // An empty member list is not read as a group without people: the assignees are left as they
    // were.
    if (destino.miembros.isEmpty()) return;
    const QString yo = _yo();
    // With Ana and Beto assigned, moving to a group of Ana and Carla keeps only Ana. The user's
    // own name stays even if the list lacks it.
    _responsables.removeIf([&](const QString& n) { return n != yo && !destino.miembros.contains(n); });
}

void MensajeAHitoSheetState::_alternarGrupo(const GrupoDestino& destino) {
    // The set is replaced, not extended, so one destination is chosen at a time and choosing it
    // again leaves it chosen. It must be set before the common members are worked out from it.
    _idsElegidos = {destino.id};
    const QStringList comunes = miembrosEnComun(_gruposElegidos());
    const QString yo = _yo();
    _responsables.removeIf([&](const QString& n) { return n != yo && !comunes.contains(n); });
}

void MensajeAHitoSheetState::_soloParaMi() {
    // An empty set is how "only for me" is represented; _crear turns it into the user's own board.
    _idsElegidos.clear();
    _responsables.clear();
}

void MensajeAHitoSheetState::_agregarFoto(const QByteArray& bytes, const QString& name, const QString& type) {
    _fotosPegadas.push_back({type, name, std::nullopt, bytes});
}

void MensajeAHitoSheetState::_quitarFoto(const FotoDeHito& foto) {
    // This photo is not in the pasted list, so it is removed by switching off its copy, which
    // _fotos and _crear both consult.
    if (hoja_.fotoDelMensaje && foto == *hoja_.fotoDelMensaje) {
        _copiarFoto = false;
        return;
    }
    // Only the first equal photo goes, so one pasted twice remains once.
    const auto it = std::find(_fotosPegadas.begin(), _fotosPegadas.end(), foto);
    if (it != _fotosPegadas.end()) _fotosPegadas.erase(it);
}

bool MensajeAHitoSheetState::_agregarSubtarea() {
    const QString texto = _nuevaSubtarea.trimmed();
    // On a refusal the typed text stays in place, so nothing the user wrote is lost.
    if (texto.isEmpty() || subtareasLlenas()) return false;
    // The counter is not lowered when a row is removed, so a new row does not take over an id
    // given out before.
    _subtareas.push_back({_siguienteSubtarea++, texto});
    _nuevaSubtarea.clear();
    return true;
}

void MensajeAHitoSheetState::_quitarSubtarea(int indice) {
    if (indice < 0 || indice >= static_cast<int>(_subtareas.size())) return;
    _subtareas.erase(_subtareas.begin() + indice);
}

void MensajeAHitoSheetState::_moverSubtarea(int anterior, int nuevo) {
    const int n = static_cast<int>(_subtareas.size());
    if (anterior < 0 || anterior >= n) return;
    // nuevo counts places with the row still in its old one. In A, B, C, moving 0 to 3 becomes 2
    // and gives B, C, A, while moving 0 to 1 becomes 0 and changes nothing.
    if (anterior < nuevo) --nuevo;
    // anterior was valid, so there is at least one row and the clamp's bounds are in order.
    nuevo = std::clamp(nuevo, 0, n - 1);
    SubtareaEnHoja fila = std::move(_subtareas[anterior]);
    _subtareas.erase(_subtareas.begin() + anterior);
    _subtareas.insert(_subtareas.begin() + nuevo, std::move(fila));
}

std::optional<DatosDeHito> MensajeAHitoSheetState::_crear() {
    if (paraEquipo()) return _crearParaEquipo();
    std::optional<GrupoDestino> destino = _grupo;
    // With several destinations _grupo is ignored: the chosen ids decide, and none chosen means
    // the user's own board.
    if (hoja_.variosDestinos) {
        const std::vector<GrupoDestino> elegidos = _gruposElegidos();
        destino = elegidos.empty() ? GrupoDestino::miTablero() : elegidos.front();
    }
    const QString titulo = _titulo.trimmed();
    // Returning here leaves _creando as it was, so a lacking title or group does not block a later
    // try.
    if (_creando || !destino || titulo.isEmpty()) return std::nullopt;
    // Raised before the data is built, so a second call gets nothing while the first is under way.
    // It is not lowered here.
    _creando = true;
    DatosDeHito d;
    d.titulo = titulo;
    d.responsables = _responsables;
    d.fecha = _fecha;
    d.grupo = *destino;
    // For "only for me" this list is empty, although d.grupo holds the user's board.
    d.grupos = hoja_.variosDestinos ? _gruposElegidos() : std::vector<GrupoDestino>{*destino};
    d.personal = _personal();
    const QString descripcion = _descripcion.trimmed();
    // Sent only if it differs from the suggestion, ignoring outer spaces. Clearing a suggested
    // description is a change too and sends an empty one.
    if (descripcion != hoja_.descripcionInicial.trimmed()) d.descripcion = descripcion;
    d.copiarFoto = _copiarFoto;
    // Only pasted photos travel as bytes; the message's own is represented by the copiarFoto flag.
    for (const FotoDeHito& f : _fotosPegadas) d.fotos.push_back({f.bytes.value_or(QByteArray()), extensionDe(f.name)});
    d.ticket = {_tipo, _importante};
    d.subtareas = _subtareasFinales();
    return d;
}

QString MensajeAHitoSheetState::fraseDeAyuda() const {
    if (hoja_.variosDestinos)
        return QStringLiteral("Elegí dónde va: solo para vos, o al tablero de un grupo. Nace en ") + hoja_.columna +
               QStringLiteral(".");
    if (hoja_.elegirGrupo)
        return QStringLiteral("Elegí el grupo. La tarea va al tablero de ese grupo, en ") + hoja_.columna +
               QStringLiteral(".");
    // Also covers no group chosen yet, where the name is left blank. The column depends on whether
    // the task leaves the current group.
    if (!_grupo || !_grupo->privado)
        return QStringLiteral("Va al Tablero del grupo ") + (_grupo ? _grupo->nombre : QString()) +
               QStringLiteral(", en ") + (_aOtroGrupo() ? hoja_.columnaEnOtroGrupo : hoja_.columna) +
               QStringLiteral(".");
    return QStringLiteral("Queda entre vos y ") + _grupo->nombre +
           QStringLiteral(": solo ustedes dos la ven. Le aparece en Mi tablero a cada responsable.");
}

QString MensajeAHitoSheetState::etiquetaDeDestino() const {
    if (_sePuedeCambiar() && _grupo) return QStringLiteral("Tablero de destino");
    if (hoja_.variosDestinos) return QStringLiteral("Destino");
    if (hoja_.elegirGrupo) return QStringLiteral("Grupo");
    return {};
}

QString MensajeAHitoSheetState::etiquetaDelTitulo() const {
    if (paraEquipo()) return QStringLiteral("Título");
    return _tipo == TipoDeTicket::pregunta ? QStringLiteral("Tu pregunta") : QStringLiteral("Título de la tarea");
}

QString MensajeAHitoSheetState::etiquetaDeResponsables() const {
    if (_personal()) return QStringLiteral("Responsable");
    // _aOtroGrupo is true only with a group set, which makes reading its name valid here.
    if (_aOtroGrupo())
        return QStringLiteral("Responsables (opcional, del grupo ") + _grupo->nombre + QStringLiteral(")");
    return hoja_.compacta ? QStringLiteral("Responsables") : QStringLiteral("Responsables (opcional)");
}

QString MensajeAHitoSheetState::etiquetaDeSubtareas() const {
    return _subtareas.empty() ? QStringLiteral("Subtareas")
                              : QStringLiteral("Subtareas · ") + QString::number(_subtareas.size());
}

QString MensajeAHitoSheetState::etiquetaDeFotos() const {
    // Counted through _fotos, so the message's photo drops out of the number once its copy is off:
    // with two pasted ones, 3 becomes 2.
    const size_t n = _fotos().size();
    return n == 0 ? QStringLiteral("Fotos") : QStringLiteral("Fotos · ") + QString::number(n);
}

QString MensajeAHitoSheetState::detalleDelDestino() const {
    if (_aOtroGrupo())
        return hoja_.compacta ? QStringLiteral("Otro grupo")
                              : QStringLiteral("Otro grupo · se asigna entre sus miembros");
    if (_grupo && _grupo->privado) return QStringLiteral("Solo ustedes dos");
    return hoja_.compacta ? QString() : QStringLiteral("Este grupo");
}

QStringList MensajeAHitoSheetState::candidatos() const {
    // With several destinations only people common to the chosen groups can be assigned, the same
    // rule _alternarGrupo applies.
    if (hoja_.variosDestinos) return miembrosEnComun(_gruposElegidos());
    return _grupo ? _grupo->miembros : QStringList();
}

std::map<QString, QString> MensajeAHitoSheetState::fotosDeCandidatos() const {
    if (!hoja_.variosDestinos) return _grupo ? _grupo->fotos : std::map<QString, QString>();
    std::map<QString, QString> r;
    for (const GrupoDestino& g : _gruposElegidos())
        for (const auto& [nombre, url] : g.fotos) r[nombre] = url;
    return r;
}

// ---- The request form ----

bool EquipoDestino::tiene(const QString& userId) const {
    return std::any_of(personas.begin(), personas.end(), [&](const PersonaDeEquipo& p) { return p.userId == userId; });
}

std::optional<EquipoDestino> MensajeAHitoSheetState::_equipoInicial() const {
    if (!hoja_.paraEquipo || hoja_.paraEquipo->destinos.empty()) return std::nullopt;
    const TareaParaEquipo& t = *hoja_.paraEquipo;
    for (const EquipoDestino& e : t.destinos)
        if (t.equipoInicial && e.id == *t.equipoInicial) return e;
    // Reached when no initial team is named or the named one is not among the destinations.
    return t.destinos.front();
}

std::vector<PersonaDeEquipo> MensajeAHitoSheetState::_personas() const {
    if (!hoja_.paraEquipo) return {};
    std::vector<EquipoDestino> equipos = hoja_.paraEquipo->destinos;
    // A fixed destination offers only the people of its team; otherwise people of every team can
    // be picked.
    if (hoja_.paraEquipo->destinoFijo && _equipo) equipos = {*_equipo};
    // The last team listing a user gives the name.
    std::map<QString, QString> nombres;
    for (const EquipoDestino& e : equipos)
        for (const PersonaDeEquipo& p : e.personas) nombres[p.userId] = p.nombre;
    std::vector<PersonaDeEquipo> r;
    for (const auto& [userId, nombre] : nombres) r.push_back({userId, nombre});
    // The map has already merged people listed in several teams, by user id. The stable sort
    // ignores case and leaves equal names in id order.
    std::stable_sort(r.begin(), r.end(), [](const PersonaDeEquipo& a, const PersonaDeEquipo& b) {
        return a.nombre.compare(b.nombre, Qt::CaseInsensitive) < 0;
    });
    return r;
}

std::vector<EquipoDestino> MensajeAHitoSheetState::_equiposDe(const PersonaDeEquipo& persona) const {
    std::vector<EquipoDestino> r;
    if (!hoja_.paraEquipo) return r;
    for (const EquipoDestino& e : hoja_.paraEquipo->destinos)
        if (e.tiene(persona.userId)) r.push_back(e);
    return r;
}

std::optional<EquipoRef> MensajeAHitoSheetState::_desdeVisible() const {
    if (!hoja_.paraEquipo || !hoja_.paraEquipo->equipoDeOrigen) return std::nullopt;
    const EquipoRef& origen = *hoja_.paraEquipo->equipoDeOrigen;
    // The origin is worth showing only when the task goes to a different team.
    if (_equipo && _equipo->id == origen.id) return std::nullopt;
    return origen;
}

QString MensajeAHitoSheetState::_paraQuien() const {
    if (_paraPersona && _persona) return _persona->nombre;
    return _equipo ? _equipo->nombre : QString();
}

bool MensajeAHitoSheetState::_sePuedeCrearParaEquipo() const {
    // A person is required only when the request is addressed to one; a team is required either
    // way.
    return !_creando && _equipo && !_titulo.trimmed().isEmpty() && (!_paraPersona || _persona);
}

void MensajeAHitoSheetState::_elegirEquipo(const EquipoDestino& equipo) {
    _equipo = equipo;
    _equiposAbiertos = false;
    // Drops a person who is not in the new team, so the request never pairs the two.
    if (_persona && !equipo.tiene(_persona->userId)) _persona.reset();
}

void MensajeAHitoSheetState::_elegirPersona(const PersonaDeEquipo& persona) {
    _persona = persona;
    _personasAbiertas = false;
    const std::vector<EquipoDestino> suyos = _equiposDe(persona);
    const bool enElElegido =
        _equipo && std::any_of(suyos.begin(), suyos.end(), [&](const EquipoDestino& e) { return e.id == _equipo->id; });
    // A team the person belongs to is kept. Otherwise their first team replaces it, and with none
    // the team is cleared, which stops creation until one is chosen.
    if (enElElegido) return;
    if (suyos.empty()) {
        _equipo.reset();
    } else {
        _equipo = suyos.front();
    }
}

std::optional<DatosDeHito> MensajeAHitoSheetState::_crearParaEquipo() {
    if (!_sePuedeCrearParaEquipo() || !_equipo) return std::nullopt;
    _creando = true;
    // A person picked earlier stays stored after switching back to the whole team, so the mode
    // decides whether they count.
    const std::optional<PersonaDeEquipo> persona = _paraPersona ? _persona : std::nullopt;
    GrupoDestino destino;
    // A team without a chat yields a destination with an empty id; the team itself travels in
    // d.equipo.
    destino.id = _equipo->chatId.value_or(QString());
    destino.nombre = _equipo->nombre;
    DatosDeHito d;
    d.titulo = _titulo.trimmed();
    if (persona) d.responsables = {persona->nombre};
    d.fecha = _fecha;
    d.grupo = destino;
    d.grupos = {destino};
    const QString descripcion = _descripcion.trimmed();
    // Unlike in _crear, a cleared description is not sent here.
    if (!descripcion.isEmpty() && descripcion != hoja_.descripcionInicial.trimmed()) d.descripcion = descripcion;
    d.copiarFoto = _copiarFoto;
    d.equipo = _equipo;
    d.persona = persona;
    return d;
}

std::vector<LineaDelResumen> MensajeAHitoSheetState::lineasDelResumen() const {
    std::vector<LineaDelResumen> r;
    if (!hoja_.paraEquipo) return r;
    const TareaParaEquipo& t = *hoja_.paraEquipo;
    if (_desdeVisible()) r.push_back({LineaDelResumen::Icono::desde, QStringLiteral("queda guardado de dónde salió")});
    if (t.citado) r.push_back({LineaDelResumen::Icono::enlace, QStringLiteral("la tarea enlaza a este mensaje")});
    r.push_back({LineaDelResumen::Icono::historial, _paraPersona && _persona
                                                        ? QStringLiteral("queda asignada a ") + _persona->nombre +
                                                              QStringLiteral(" y anotado que la pediste vos")
                                                        : QStringLiteral("queda anotado que la pediste vos")});
    if (_equipo) {
        // Two groups are announced only if the message is quoted, the team's chat is not the one
        // it came from, and that chat has a name. The name is a condition only: the text calls it
        // "este grupo".
        const bool aDosGrupos =
            t.citado && _equipo->chatId != t.chatDeOrigen && t.nombreDelChat && !t.nombreDelChat->isEmpty();
        r.push_back({LineaDelResumen::Icono::chat, (aDosGrupos ? QStringLiteral("se avisa en este grupo y en el de ")
                                                               : QStringLiteral("se avisa en el grupo de ")) +
                                                       _equipo->nombre});
    }
    return r;
}

QString MensajeAHitoSheetState::textoDelBotonParaEquipo() const {
    const QString quien = _paraQuien();
    // With neither a person nor a team to name, the button keeps its general label.
    return quien.isEmpty() ? QStringLiteral("Crear tarea") : QStringLiteral("Crear tarea para ") + quien;
}

QString MensajeAHitoSheetState::detalleDeLaPersona() const {
    // Needs both: a person without a team has nothing to follow "de".
    return _persona && _equipo ? QStringLiteral("de ") + _equipo->nombre : QString();
}

}  // namespace tolvan

/*
 * Works out what a milestone made from a chat message starts with: its title, description and
 * photo come from the message map, its possible destinations and their people from the controller.
 * The origin chat goes first in the destination list, and the starting assignees are read from
 * that first entry alone, so the list's order matters. People are handled by name throughout,
 * including when the members common to several destinations are sought.
 */
#include "features/workspace/presentation/viewmodels/sugerencias_de_hito.h"

#include "features/workspace/domain/models/fecha_limite.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Counted in grapheme clusters and without the ellipsis, so a shortened title can reach 121.
constexpr int kLargoDeTitulo = 120;

// The UTF-16 length of the first `n` grapheme clusters; the whole length when it has fewer.
int largoDeGrafemas(const QString& texto, int n, int* cuantos = nullptr) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    int contados = 0;
    int fin = 0;
    while (contados < n) {
        const qsizetype siguiente = f.toNextBoundary();
        // The finder returns -1 past the end, which leaves fin at the last boundary: "ab" with n =
        // 5 gives length 2 and a count of 2.
        if (siguiente < 0) break;
        fin = static_cast<int>(siguiente);
        if (fin > 0) ++contados;
    }
    if (cuantos) *cuantos = contados;
    return fin;
}

int grafemas(const QString& texto) {
    int n = 0;
    // A cluster takes at least one UTF-16 unit, so this limit can't cut the count short.
    largoDeGrafemas(texto, texto.size() + 1, &n);
    return n;
}

QString nombreDelMedio(const QString& tipo) {
    if (tipo == QLatin1String("image")) return QStringLiteral("Imagen");
    if (tipo == QLatin1String("audio")) return QStringLiteral("Audio");
    if (tipo == QLatin1String("video")) return QStringLiteral("Video");
    if (tipo == QLatin1String("file")) return QStringLiteral("Archivo");
    if (tipo == QLatin1String("sticker")) return QStringLiteral("Sticker");
    return {};
}

// The pointer leads into the controller's own list and is good only while that list is unchanged.
// Only text ids are compared: a numeric 12 is not found by "12".
const Json* chatConId(const WorkspaceController& c, const QString& id) {
    const std::string clave = id.toStdString();
    // The type test has to come first, since operator[] on a const map requires the key to exist.
    for (const Json& chat : c.chats())
        if (chat.is_object() && chat.value("id", Json()).is_string() && chat["id"].get<std::string>() == clave)
            return &chat;
    return nullptr;
}

}  // namespace

const GrupoDestino& GrupoDestino::miTablero() {
    static const GrupoDestino g{{}, QStringLiteral("Mi tablero"), {}, {}, false};
    return g;
}

// Differs from miTablero only in its label; both have an empty id, so the id can't tell them
// apart.
const GrupoDestino& GrupoDestino::soloParaMi() {
    static const GrupoDestino g{{}, QStringLiteral("Solo para mí"), {}, {}, false};
    return g;
}

QString miNombreParaHito(const WorkspaceController& c) {
    const QString nombre = c.profileName().trimmed();
    return nombre.isEmpty() ? c.profileUsername().trimmed() : nombre;
}

QString tituloSugeridoParaHito(const Json& m) {
    // With Unicode properties, \s also covers characters such as the no-break space; each run of
    // blanks or line breaks becomes one space.
    static const QRegularExpression kEspacios(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString texto = textoDe(m, "text").value_or(QString());
    texto.replace(kEspacios, QStringLiteral(" "));
    texto = texto.trimmed();
    if (!texto.isEmpty()) {
        if (grafemas(texto) <= kLargoDeTitulo) return texto;
        // The cluster count is turned into a UTF-16 length, so no emoji is split: for 130 emoji of
        // two units each, left(240) keeps 120 whole ones.
        QString corte = texto.left(largoDeGrafemas(texto, kLargoDeTitulo));
        while (!corte.isEmpty() && corte.back().isSpace()) corte.chop(1);
        const qsizetype blanco = corte.lastIndexOf(QLatin1Char(' '));
        // Goes back to the last space only if that keeps over half: in a cut of 120 units, a space
        // at 112 shortens it to 112, while one at 10 is ignored and the long word is cut.
        if (blanco > corte.size() / 2) corte.truncate(blanco);
        return corte + QStringLiteral("…");
    }
    // Without text the title names the medium, as in "Imagen que mandé", "Imagen de Ana", or just
    // "Imagen" if the sender is unknown. An unlisted type gives an empty title.
    const QString medio = nombreDelMedio(textoDe(m, "type").value_or(QString()));
    if (medio.isEmpty()) return {};
    if (esVerdadero(m, "isMe")) return medio + QStringLiteral(" que mandé");
    const QString autor = textoDe(m, "sender").value_or(QString()).trimmed();
    return autor.isEmpty() ? medio : medio + QStringLiteral(" de ") + autor;
}

QString descripcionSugeridaParaHito(const Json& m) {
    // The title is worked out afresh from the message, so a title the user has edited has no
    // effect on the description.
    const Json campos = WorkspaceController::loQueElMensajeLlevaAlTicket(m, tituloSugeridoParaHito(m));
    return textoDe(campos, "notes").value_or(QString());
}

std::optional<FotoDeHito> fotoDelMensajeParaHito(const Json& m) {
    if (textoDe(m, "type") != QStringLiteral("image")) return std::nullopt;
    const QString url = textoDe(m, "mediaUrl").value_or(QString());
    const Json* bytes = campo(m, "bytes");
    const bool conBytes = bytes && bytes->is_binary();
    // One source is enough, a path or the bytes; when the message has both, both are passed on.
    if (url.isEmpty() && !conBytes) return std::nullopt;
    FotoDeHito f{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), std::nullopt, std::nullopt};
    if (!url.isEmpty()) f.mediaUrl = url;
    if (conBytes) {
        const auto& b = bytes->get_binary();
        // This constructor copies the data, so the photo doesn't depend on the message map.
        f.bytes = QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
    return f;
}

std::vector<GrupoDestino> _gruposDestino(const WorkspaceController& c) {
    std::vector<GrupoDestino> r;
    for (const Json& chat : c.gruposDelUsuario()) {
        GrupoDestino g;
        g.id = textoDe(chat, "id").value_or(QString());
        g.nombre = textoDe(chat, "name").value_or(QString());
        g.miembros = c.nombresDeMiembros(g.id);
        const Json* miembros = campo(chat, "members");
        if (miembros) g.fotos = WorkspaceController::fotosPorNombre(*miembros);
        r.push_back(std::move(g));
    }
    return r;
}

std::optional<GrupoDestino> destinoPrivado(const WorkspaceController& c, const QString& chatId) {
    const Json* chat = chatConId(c, chatId);
    if (!chat || !WorkspaceController::esPrivadoConTickets(*chat)) return std::nullopt;
    GrupoDestino g;
    g.id = chatId;
    g.nombre = textoDe(*chat, "name").value_or(QString()).trimmed();
    g.miembros = c.nombresDeMiembros(chatId);
    // Fewer than two names can't describe a private chat, so the pair is rebuilt: own name "Ana"
    // and chat name "Beto" give Ana, Beto. Empty names are left out, and equal ones appear once.
    if (g.miembros.size() < 2) {
        g.miembros.clear();
        const QString yo = miNombreParaHito(c);
        if (!yo.isEmpty()) g.miembros << yo;
        if (!g.nombre.isEmpty() && g.nombre != yo) g.miembros << g.nombre;
    }
    g.fotos = c.avataresDeMiembros(chatId);
    g.privado = true;
    return g;
}

std::vector<GrupoDestino> _gruposConOrigen(const WorkspaceController& c, const QString& chatId,
                                           const QString& chatName) {
    std::vector<GrupoDestino> r;
    if (std::optional<GrupoDestino> privado = destinoPrivado(c, chatId)) {
        r.push_back(std::move(*privado));
    } else {
        // A chat that is not a private destination keeps the name given by the caller, not the one
        // in its map.
        r.push_back({chatId, chatName, c.nombresDeMiembros(chatId), c.avataresDeMiembros(chatId), false});
    }
    // The origin is already in front, so it is skipped here; otherwise a group would be listed
    // twice.
    for (GrupoDestino& g : _gruposDestino(c))
        if (g.id != chatId) r.push_back(std::move(g));
    return r;
}

QStringList _responsablesDeArranque(const std::vector<GrupoDestino>& destinos) {
    // Only a private chat in front preselects people; a group there gives an empty list, whatever
    // follows it.
    if (destinos.empty() || !destinos.front().privado) return {};
    return destinos.front().miembros;
}

QStringList miembrosEnComun(const std::vector<GrupoDestino>& destinos) {
    if (destinos.empty()) return {};
    QStringList r;
    // The first destination sets the order: Ana, Beto, Caro against Caro, Ana gives Ana, Caro.
    // Names must be equal to the letter, and a single destination gives back its whole list.
    for (const QString& nombre : destinos.front().miembros) {
        const bool enTodos = std::all_of(destinos.begin(), destinos.end(),
                                         [&](const GrupoDestino& d) { return d.miembros.contains(nombre); });
        if (enTodos) r << nombre;
    }
    return r;
}

QString fechaLimiteDeHito(const QDate& fecha, const QDate& hoy) { return textoDeDia(fecha, hoy); }

}  // namespace tolvan

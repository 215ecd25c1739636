#include "features/workspace/domain/models/entrada_de_historial.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {
namespace {

// Whether a file name has an extension of a picture the program shows.
bool esFotoVisible(const QString& nombre) {
    const QString n = nombre.trimmed();
    const auto punto = n.lastIndexOf(QLatin1Char('.'));
    if (punto <= 0 || punto == n.size() - 1) return false;
    static const QStringList extensiones{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                         QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    return extensiones.contains(n.mid(punto + 1).toLower());
}

}  // namespace

AdjuntoDeEntrada AdjuntoDeEntrada::desdeMapa(const Json& map) {
    AdjuntoDeEntrada a;
    a.mediaUrl = formaDeTexto(map, "mediaUrl");
    a.id = dado(map, "id") ? formaDeTexto(map, "id") : a.mediaUrl;
    a.name = formaDeTexto(map, "name");
    if (dado(map, "type")) a.type = formaDeTexto(map, "type");
    a.size = enteroEstricto(map, "size");
    return a;
}

Json AdjuntoDeEntrada::comoMapa() const {
    Json j = Json::object();
    j["id"] = textoComoJson(id);
    j["mediaUrl"] = textoComoJson(mediaUrl);
    j["name"] = textoComoJson(name);
    j["type"] = textoComoJson(type);
    if (size) j["size"] = *size;
    return j;
}

bool AdjuntoDeEntrada::esImagen() const {
    if (type == QLatin1String("foto") || type == QLatin1String("captura")) return true;
    return type == QLatin1String("archivo") && esFotoVisible(name);
}

EntradaDeHistorial EntradaDeHistorial::desdeMapa(const Json& map) {
    EntradaDeHistorial e;
    if (esTexto(campo(map, "kind"), "trabajo")) {
        e.kind = QStringLiteral("trabajo");
    }
    e.userId = textoOpcionalEstricto(map, "userId");
    e.userName = dado(map, "userName") ? formaDeTexto(map, "userName") : formaDeTexto(map, "user");
    e.text = formaDeTexto(map, "text");
    e.details = formaDeTexto(map, "details");
    e.createdAt = enteroEstricto(map, "createdAt");
    if (!e.createdAt) e.createdAt = enteroEstricto(map, "createdAtMs");
    e.editedAt = enteroEstricto(map, "editedAt");
    if (const Json* lista = campo(map, "adjuntos"); lista && lista->is_array()) {
        for (const Json& a : *lista) {
            if (a.is_object()) e.adjuntos.push_back(AdjuntoDeEntrada::desdeMapa(a));
        }
    }
    e.time = formaDeTexto(map, "time");
    if (dado(map, "id")) {
        e.id = formaDeTexto(map, "id");
    } else {
        e.id = QStringLiteral("viejo:") + (e.createdAt ? QString::number(*e.createdAt) : QStringLiteral("null")) +
               QLatin1Char(':') + e.userName + QLatin1Char(':') + e.details;
    }
    return e;
}

QString EntradaDeHistorial::cuerpo() const {
    if (!text.isEmpty()) return text;
    return kind == QLatin1String("trabajo") ? QString() : details;
}

EntradaDeHistorial EntradaDeHistorial::conTexto(const QString& nuevoTexto, int64_t editadoEn) const {
    EntradaDeHistorial e = *this;
    e.text = nuevoTexto;
    e.editedAt = editadoEn;
    return e;
}

std::vector<EntradaDeHistorial> juntarHistorial(const std::vector<std::vector<EntradaDeHistorial>>& paginas,
                                                const QSet<QString>& removidas) {
    struct Guardada {
        const EntradaDeHistorial* entrada;
        std::size_t secuencia;
    };
    QHash<QString, std::size_t> posicion;  // id -> index into guardadas
    std::vector<Guardada> guardadas;
    for (const auto& pagina : paginas) {
        for (const EntradaDeHistorial& e : pagina) {
            if (removidas.contains(e.id)) continue;
            const auto it = posicion.constFind(e.id);
            if (it == posicion.constEnd()) {
                posicion.insert(e.id, guardadas.size());
                guardadas.push_back({&e, guardadas.size()});
                continue;
            }
            Guardada& g = guardadas[*it];
            if (e.editedAt.value_or(0) > g.entrada->editedAt.value_or(0)) g.entrada = &e;
        }
    }
    // Two entries compare by time, newest first, only when both have one and the times
    // differ; otherwise by the order their ids were first met. That pairwise rule is not an
    // ordering a sort can take when timed and untimed entries mix, so the untimed entries keep
    // their first-met places and the timed ones fill the other places newest first (equal
    // times in first-met order). Wherever the rule does give one order, this is that order.
    std::vector<Guardada> conHora;
    for (const Guardada& g : guardadas)
        if (g.entrada->createdAt) conHora.push_back(g);
    std::stable_sort(conHora.begin(), conHora.end(), [](const Guardada& a, const Guardada& b) {
        return *a.entrada->createdAt > *b.entrada->createdAt;
    });
    auto siguiente = conHora.cbegin();
    for (Guardada& g : guardadas)
        if (g.entrada->createdAt) g = *siguiente++;
    std::vector<EntradaDeHistorial> out;
    out.reserve(guardadas.size());
    for (const Guardada& g : guardadas) out.push_back(*g.entrada);
    return out;
}

}  // namespace tolvan

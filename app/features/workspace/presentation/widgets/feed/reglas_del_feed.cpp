#include "features/workspace/presentation/widgets/feed/reglas_del_feed.h"

#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace tolvan {

namespace {

constexpr int64_t kMsPorDia = 24LL * 3600 * 1000;

}  // namespace

QString ReglasDelFeed::autorDe(const Message& m) {
    if (m.senderId) return *m.senderId;
    return m.sender;
}

bool ReglasDelFeed::empiezaTanda(const Message* anterior, const Message& actual) {
    if (!anterior) return true;
    if (anterior->type == MessageType::system || actual.type == MessageType::system) return true;
    const bool anteriorMio = anterior->isMe.value_or(false);
    const bool actualMio = actual.isMe.value_or(false);
    if (anteriorMio != actualMio) return true;
    if (anteriorMio) return false;
    return autorDe(*anterior) != autorDe(actual);
}

bool ReglasDelFeed::esAviso(const Message& m) { return m.type == MessageType::system && !m.deleted.value_or(false); }

std::vector<ReglasDelFeed::Fila> ReglasDelFeed::planear(const std::vector<MensajeDelFeed>& mensajes,
                                                        const std::optional<QString>& primerNoLeidoId,
                                                        std::optional<int> searchFocusedIndex, const QTimeZone& zona) {
    const int n = static_cast<int>(mensajes.size());
    std::vector<Fila> filas(static_cast<size_t>(n));
    auto en = [&](int p) -> const Message& { return *mensajes[static_cast<size_t>(p)].mensaje; };
    // Cuts: a day separator or the unread divider above a message.
    std::vector<bool> corte(static_cast<size_t>(n), false);
    // The local day of each time. The zone's offset is looked up once per quarter hour of
    // UTC time (zones change their offset only on a quarter hour), so a long chat does not
    // convert every time through the zone.
    QHash<int64_t, int64_t> offsetPorCuarto;
    auto diaLocal = [&](int64_t ms) {
        const int64_t cuarto = ms / (15 * 60 * 1000) - (ms % (15 * 60 * 1000) < 0 ? 1 : 0);
        auto it = offsetPorCuarto.find(cuarto);
        if (it == offsetPorCuarto.end())
            it = offsetPorCuarto.insert(
                cuarto, zona.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())) * int64_t{1000});
        const int64_t local = ms + *it;
        return local / kMsPorDia - (local % kMsPorDia < 0 ? 1 : 0);
    };
    for (int p = 0; p < n; ++p) {
        Fila& f = filas[static_cast<size_t>(p)];
        const Message& m = en(p);
        if (m.createdAtMs) {
            const std::optional<int64_t>& antes = p > 0 ? en(p - 1).createdAtMs : std::nullopt;
            f.separadorDeDia = p == 0 || !antes || diaLocal(*antes) != diaLocal(*m.createdAtMs);
        }
        f.divisorNoLeidos = primerNoLeidoId && !m.id.isEmpty() && m.id == *primerNoLeidoId;
        corte[static_cast<size_t>(p)] = f.separadorDeDia || f.divisorNoLeidos;
    }
    // The fallback reading of an unreadable map is never part of a notice run.
    auto aviso = [&](int p) { return !mensajes[static_cast<size_t>(p)].respaldo && esAviso(en(p)); };
    for (int p = 0; p < n; ++p) {
        Fila& f = filas[static_cast<size_t>(p)];
        const Message& m = en(p);
        f.primeraDeTanda = corte[static_cast<size_t>(p)] || empiezaTanda(p > 0 ? &en(p - 1) : nullptr, m);
        f.hueco = m.type == MessageType::system ? 0 : (f.primeraDeTanda ? 8 : 2);
        f.holgura = ChatMessageBubble::holguraInferior(m);
        if (mensajes[static_cast<size_t>(p)].respaldo) f.forma = Forma::respaldo;
    }
    // Notice runs: consecutive notices with no cut inside; two or more collapse into one
    // block on the oldest.
    for (int p = 0; p < n;) {
        if (!aviso(p)) {
            ++p;
            continue;
        }
        int hasta = p;
        while (hasta + 1 < n && aviso(hasta + 1) && !corte[static_cast<size_t>(hasta) + 1]) ++hasta;
        if (hasta > p) {
            Fila& bloque = filas[static_cast<size_t>(p)];
            bloque.forma = Forma::avisos;
            bloque.desde = p;
            bloque.hasta = hasta;
            bloque.abierto = searchFocusedIndex && *searchFocusedIndex >= p && *searchFocusedIndex <= hasta;
            for (int q = p + 1; q <= hasta; ++q) filas[static_cast<size_t>(q)].forma = Forma::vacia;
        }
        p = hasta + 1;
    }
    return filas;
}

namespace {

// Whether the message at p may be part of a notice run (the fallback reading never is).
bool puedeSerAviso(const std::vector<MensajeDelFeed>& mensajes, int p) {
    const MensajeDelFeed& m = mensajes[static_cast<size_t>(p)];
    return !m.respaldo && ReglasDelFeed::esAviso(*m.mensaje);
}

}  // namespace

std::pair<int, int> ReglasDelFeed::tramoAfectado(const std::vector<MensajeDelFeed>& mensajes, int p) {
    const int n = static_cast<int>(mensajes.size());
    int desde = p;
    while (desde > 0 && puedeSerAviso(mensajes, desde - 1)) --desde;
    int hasta = p;
    while (hasta + 1 < n && puedeSerAviso(mensajes, hasta + 1)) ++hasta;
    return {desde, std::min(n - 1, hasta + 1)};
}

std::vector<ReglasDelFeed::Fila> ReglasDelFeed::planearTramo(const std::vector<MensajeDelFeed>& mensajes, int desde,
                                                             int hasta, const std::optional<QString>& primerNoLeidoId,
                                                             std::optional<int> searchFocusedIndex,
                                                             const QTimeZone& zona) {
    // The message before the range gives the first one its separator and run start; it is
    // no notice (or the range starts the list), so no run reaches into the range from it.
    const int inicio = std::max(0, desde - 1);
    const std::vector<MensajeDelFeed> parte(mensajes.begin() + inicio, mensajes.begin() + hasta + 1);
    std::optional<int> foco;
    if (searchFocusedIndex) foco = *searchFocusedIndex - inicio;
    std::vector<Fila> filas = planear(parte, primerNoLeidoId, foco, zona);
    filas.erase(filas.begin(), filas.begin() + (desde - inicio));
    for (Fila& f : filas)
        if (f.forma == Forma::avisos) f.desde += inicio, f.hasta += inicio;
    return filas;
}

TablaPorPartes<QString, int> ReglasDelFeed::posicionesUnicas(const std::vector<MensajeDelFeed>& mensajes) {
    TablaPorPartes<QString, int> posiciones;
    posiciones.reserve(static_cast<qsizetype>(mensajes.size()));
    QSet<QString> repetidos;
    for (int p = 0; p < static_cast<int>(mensajes.size()); ++p) {
        const QString& id = mensajes[static_cast<size_t>(p)].mensaje->id;
        if (id.isEmpty() || repetidos.contains(id)) continue;
        if (posiciones.contains(id)) {
            posiciones.remove(id);
            repetidos.insert(id);
            continue;
        }
        posiciones.insert(id, p);
    }
    return posiciones;
}

QString ReglasDelFeed::textoDeNoLeidos(int noLeidos) {
    if (noLeidos == 1) return QStringLiteral("1 mensaje no leído");
    return QString::number(noLeidos) + QStringLiteral(" mensajes no leídos");
}

QString ReglasDelFeed::textoDeChatVacio() { return QStringLiteral("No hay mensajes en esta conversación."); }

}  // namespace tolvan

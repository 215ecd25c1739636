#pragma once

// A task's history: events the system records and work entries people log, merged from
// the task map, pages loaded from the server and changes made on this device.

#include "core/json.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

struct AdjuntoDeEntrada {
    QString id;
    QString mediaUrl;
    QString name;
    QString type = QStringLiteral("archivo");  // "foto", "captura", "video", "audio", "archivo"
    std::optional<int64_t> size;

    // Throws ErrorDeFormato when "size" is not a number.
    static AdjuntoDeEntrada desdeMapa(const Json& map);
    // {"id", "mediaUrl", "name", "type"} and "size" when known.
    Json comoMapa() const;
    bool esImagen() const;
};

struct EntradaDeHistorial {
    QString id;
    QString kind = QStringLiteral("evento");  // "trabajo" or "evento"
    std::optional<QString> userId;
    QString userName;
    QString text;
    QString details;
    std::optional<int64_t> createdAt;
    std::optional<int64_t> editedAt;
    std::vector<AdjuntoDeEntrada> adjuntos;
    QString time;

    // Throws ErrorDeFormato on a mistyped time, "userId" or attachment size.
    static EntradaDeHistorial desdeMapa(const Json& map);

    // The text to show: "text" when not empty, else nothing for a work entry and the
    // details for an event.
    QString cuerpo() const;
    EntradaDeHistorial conTexto(const QString& nuevoTexto, int64_t editadoEn) const;
};

struct PaginaDeHistorial {
    std::vector<EntradaDeHistorial> entradas;
    bool hayMas = false;
};

// One entry per id (the latest edit of each, the first met on equal edits), without the
// removed ids, newest first. The sources come in order of precedence. Entries that have a
// creation time come newest first, equal times in the order their ids were first met; an
// entry without one stays at the place of its first meeting.
std::vector<EntradaDeHistorial> juntarHistorial(const std::vector<std::vector<EntradaDeHistorial>>& paginas,
                                                const QSet<QString>& removidas);

}  // namespace tolvan

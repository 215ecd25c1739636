#pragma once

// What the message-to-task sheet is opened with: the destinations a task may go to, the title,
// description and photo suggested by a message, the first assignees of a private destination,
// the members several destinations share, and the short due-date label the sheet shows and
// sends. Pure functions over the workspace controller's chat and message maps.

#include "core/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// One destination the sheet offers; an empty id stands for the user's own board.
struct GrupoDestino {
    QString id;
    QString nombre;
    QStringList miembros;
    std::map<QString, QString> fotos;  // member name -> avatar URL
    bool privado = false;

    bool operator==(const GrupoDestino&) const = default;
    // "Mi tablero": the destination of a several-destination result without a group.
    static const GrupoDestino& miTablero();
    // "Solo para mí": the personal row of the sheet.
    static const GrupoDestino& soloParaMi();
};

// A photo of the sheet's strip: the message's own ("Foto del mensaje", kind "foto", with its
// URL and/or in-memory bytes) or one the user added (its bytes, file name and kind).
struct FotoDeHito {
    QString type;
    QString name;
    std::optional<QString> mediaUrl;
    std::optional<QByteArray> bytes;
    bool operator==(const FotoDeHito&) const = default;
};

// The signed-in user's display name: the profile's name, else its user name.
QString miNombreParaHito(const WorkspaceController& controller);

QString tituloSugeridoParaHito(const Json& message);
QString descripcionSugeridaParaHito(const Json& message);
std::optional<FotoDeHito> fotoDelMensajeParaHito(const Json& message);

// Every group of the user, in chat-list order.
std::vector<GrupoDestino> _gruposDestino(const WorkspaceController& controller);
// The private destination of a direct chat that carries tickets, or nothing.
std::optional<GrupoDestino> destinoPrivado(const WorkspaceController& controller, const QString& chatId);
// The chat of origin first, then every other group.
std::vector<GrupoDestino> _gruposConOrigen(const WorkspaceController& controller, const QString& chatId,
                                           const QString& chatName);
// Both people of a private first destination; nobody otherwise.
QStringList _responsablesDeArranque(const std::vector<GrupoDestino>& destinos);
// The first destination's members that every destination has, in its order.
QStringList miembrosEnComun(const std::vector<GrupoDestino>& destinos);

// "Hoy", "Mañana", or "7 Mar" ("7 Mar 2027" in another year): calendar dates against `hoy`.
QString fechaLimiteDeHito(const QDate& fecha, const QDate& hoy);

}  // namespace tolvan

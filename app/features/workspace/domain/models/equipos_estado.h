#pragma once

// The organisation's teams: the teams state, each team with its members, and the short
// team reference carried by tasks and visit chats. The readers never fail.

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

// Colour of a team that has none.
inline const char* const kColorDeEquipoPorDefecto = "#6E7584";

struct EquipoMiembro {
    QString userId;
    bool responsable = false;

    static EquipoMiembro fromJson(const Json& map);
};

struct Equipo {
    QString id;
    QString nombre;
    QString color = QString::fromLatin1(kColorDeEquipoPorDefecto);
    std::optional<QString> descripcion;
    bool reservado = false;
    std::optional<QString> chatId;
    std::optional<QString> responsableId;
    QStringList responsableIds;
    std::vector<EquipoMiembro> miembros;
    int64_t cantidadMiembros = 0;
    bool soyMiembro = false;
    bool soyVisita = false;
    int64_t tareasAbiertas = 0;

    static Equipo fromJson(const Json& map);
    bool esResponsable(const std::optional<QString>& userId) const;
};

struct EquipoRef {
    QString id;
    QString nombre;
    QString color;

    // Nothing unless the value is a map whose "nombre" is a text that is not blank.
    static std::optional<EquipoRef> desde(const Json& value);
};

struct EquiposEstado {
    bool habilitado = false;
    bool soyAdmin = false;
    std::optional<QString> organizacionNombre;
    bool permitirVisitas = false;
    bool permitirPedidos = false;
    std::vector<Equipo> equipos;

    // The disabled state: nothing enabled, no name, no teams.
    static const EquiposEstado& desactivado();
    static EquiposEstado fromJson(const Json& value);

    std::vector<Equipo> mios() const;
    std::vector<Equipo> otros() const;
    const Equipo* porId(const QString& id) const;
    const Equipo* porChat(const std::optional<QString>& chatId) const;
};

}  // namespace tolvan

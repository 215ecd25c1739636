#pragma once

// The signed-in user's own profile as the controller shows it, and how a user map from the
// server changes it.

#include "core/json.h"

#include <QString>

#include <optional>

namespace tolvan {

struct PerfilPropio {
    QString nombre;
    QString telefono;
    QString usuario;
    // As the server stores it: a relative path from an upload, or an absolute URL.
    std::optional<QString> avatarUrl;
    QString inicial;

    bool operator==(const PerfilPropio&) const = default;
};

// The profile after the server's user map: the name from `name`, else `username`, else as
// it was; the phone from `phone`, else empty; the user name from `username`, else as it was;
// the photo as given (absent: none); the letter from `avatarChar`, else the name's first.
PerfilPropio conUsuario(PerfilPropio perfil, const Json& usuario);

// The photo's address: none without a photo, an absolute URL as it is, else the API base
// followed by the path.
std::optional<QString> direccionDeFoto(const std::optional<QString>& avatarUrl, const QString& base);

}  // namespace tolvan

#pragma once

// Chat wallpapers: one per chat, and a default for every chat under "*" that replaces all
// per-chat choices when it is set. Kept in memory and in the local store.

#include "core/json.h"

#include <QString>

#include <map>
#include <optional>

namespace tolvan {

class FondosDeChats {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        virtual const std::map<QString, Json>& fondos() const = 0;
        virtual void ponerFondos(std::map<QString, Json> fondos) = 0;
        // Writes the key's entry to the local store without waiting (nothing clears it);
        // failures are ignored.
        virtual void guardarFondo(const QString& clave, std::optional<Json> fondo) = 0;
        virtual void notificar() = 0;
    };

    explicit FondosDeChats(Anfitrion& anfitrion) : anfitrion_(anfitrion) {}

    std::optional<Json> fondoPara(const QString& chatId) const;
    QString tipo() const;
    // Sets or (given nothing) removes the chat's wallpaper, or the default of all chats.
    void poner(const QString& chatId, bool paraTodos, std::optional<Json> fondo);

private:
    Anfitrion& anfitrion_;
};

}  // namespace tolvan

#pragma once

// Chat wallpapers: one per chat, and a default for every chat under "*" that replaces all
// per-chat choices when it is set. Held here and written through to the local store.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace tolvan {

class ElegidorDeImagenes;

class FondosDeChats {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Writes the key's entry to the local store without waiting (nothing clears it);
        // failures are ignored.
        virtual void guardarFondo(const QString& clave, std::optional<Json> fondo) = 0;
        virtual ElegidorDeImagenes* elegidor() const = 0;
        // The API server's base address, before a relative media path.
        virtual QString baseDelServidor() const = 0;
    };

    // Out of line, like everything that destroys the wallpapers' map: a map of `Json` needs
    // the whole type, which this header leaves out.
    FondosDeChats(ContextoDeLaSesion& contexto, Anfitrion& anfitrion);
    ~FondosDeChats();

    // The wallpapers by chat id, the default under "*".
    const std::map<QString, Json>& fondos() const { return fondos_; }
    // What the local store held replaces what is held (nothing is written back).
    void tomar(std::map<QString, Json> guardados);

    std::optional<Json> fondoPara(const QString& chatId) const;
    QString tipo() const;
    // Sets or (given nothing) removes the chat's wallpaper, or the default of all chats.
    void poner(const QString& chatId, bool paraTodos, std::optional<Json> fondo);
    // A picture of the gallery as the wallpaper: nothing, or the text of a toast.
    QCoro::Task<std::optional<QString>> elegirImagen(QString chatId, bool paraTodos);

private:
    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    std::map<QString, Json> fondos_;
};

}  // namespace tolvan

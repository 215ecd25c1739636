#pragma once

// The search of the open chat among its loaded messages: the typed text, the positions of
// the messages that hold it and the one in focus. The server is not asked.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class CronologiaDelChat;

class BusquedaEnElChat {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The messages of the active chat, read at once and not kept; nullptr without chats.
        virtual const CronologiaDelChat* mensajesDelChatActivo() const = 0;
    };

    BusquedaEnElChat(ContextoDelControlador& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    bool abierta() const { return abierta_; }
    const QString& consulta() const { return consulta_; }
    // Positions in the active chat's messages, oldest first, as of the last actualizar().
    const std::vector<int>& coincidencias() const { return coincidencias_; }
    // The position in coincidencias() of the focused one, or -1.
    int foco() const { return foco_; }

    // Both empty the search and notify.
    void abrir();
    void cerrar();
    // Keeps the text as typed; the messages whose text holds it trimmed, in any letter case
    // (accents count), become the matches, and the newest of them the focus. Notifies.
    void actualizar(const QString& texto);
    // Moves the focus by `paso`, wrapping past either end; nothing without matches.
    void avanzar(int paso);
    // The message position of the focused match.
    std::optional<int> indiceEnFoco() const;

private:
    void vaciar(bool abierta);

    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    bool abierta_ = false;
    QString consulta_;
    std::vector<int> coincidencias_;
    int foco_ = -1;
};

}  // namespace tolvan

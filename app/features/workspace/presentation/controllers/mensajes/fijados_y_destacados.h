#pragma once

// Pins and stars: the rules of who may pin what, the pin in force, the starred list, and the
// four operations that change a pin or a star at once, tell the server and put back what they
// changed when the server refuses.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/domain/models/mensaje_destacado.h"
#include "features/workspace/domain/models/mensaje_fijado.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class FijadosYDestacados {
public:
    // What the operations need of the controller. Nothing returned points into its state:
    // maps are copies, and chats and messages are named by id.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;

        virtual bool tieneChat(const QString& chatId) const = 0;
        // A copy of the chat's "pinnedMessage", whatever its shape; nothing when it has none.
        virtual std::optional<Json> fijadoDelChat(const QString& chatId) const = 0;
        // Sets the chat's pin to a copy of the map (none removes it), stores the chat and
        // counts the change (contarCambioDeFijado).
        virtual void ponerFijado(const QString& chatId, const Json* fijado) = 0;

        // A copy of the loaded message.
        virtual std::optional<Json> mensaje(const QString& chatId, const QString& messageId) const = 0;
        virtual void reemplazarMensaje(const QString& chatId, const QString& messageId, const Json& message) = 0;
        // Brings the loaded message and the starred list in line with `destacado`.
        virtual bool ponerDestacado(const QString& chatId, const QString& messageId, bool destacado,
                                    const Json* message) = 0;
    };

    FijadosYDestacados(ContextoDeLaSesion& contexto, Anfitrion& anfitrion);
    ~FijadosYDestacados();

    // A message may be pinned or starred: a text id, not deleted, not a system message, not
    // pending or failed.
    static bool sePuedeFijar(const Json& message);
    // Whether the user may pin in the chat: never in a broadcast list; always in a chat that
    // is not a group or while the user's id is unknown; in a group when "adminsOnlyManage"
    // is exactly false, or as its owner or one of its admins.
    static bool puedoFijarMensajes(const Json& chat, const std::optional<QString>& miUserId);
    // The pin's preview: "Sticker" for stickers, else the trimmed text, else a word for the
    // kind of message.
    static QString textoParaFijado(const Json& message);

    // The starred list, newest star first; whether the server's list was read once, and
    // whether it is being read now.
    const std::vector<MensajeDestacado>& destacados() const { return destacados_; }
    bool destacadosListos() const { return destacadosListos_; }
    bool cargandoDestacados() const { return cargandoDestacados_; }
    bool enLaLista(const QString& messageId) const { return entradaDestacada(messageId).has_value(); }
    // Takes the entry of that message id out of the list; false when it held none.
    bool sacarDeLaLista(const QString& messageId);
    void ponerAlFrente(MensajeDestacado entrada);
    // A read of the server's list: false when one is running already; the list it brought
    // (which marks the list read); its end, whatever came of it.
    bool empezarCarga();
    void tomarDestacados(std::vector<MensajeDestacado> lista);
    void terminarCarga() { cargandoDestacados_ = false; }

    // The chat's pin while it is in force.
    std::optional<MensajeFijado> mensajeFijadoDe(const QString& chatId) const;
    // How many times each chat's pin was set or removed here (an action, its answer or a live
    // event; a reload of the chat list does not count): a chat-list answer asked for before a
    // change does not undo it. The owner counts every change it makes to a pin.
    const std::map<QString, int>& cambiosDeFijado() const { return cambiosDeFijado_; }
    void contarCambioDeFijado(const QString& chatId) { ++cambiosDeFijado_[chatId]; }

    // Each answers nothing on success, else a Spanish text for a toast. A refused change is
    // put back only while nothing else changed the same pin or star meanwhile.
    QCoro::Task<std::optional<QString>> fijarMensaje(QString chatId, Json message, PlazoDeFijado plazo);
    QCoro::Task<std::optional<QString>> desfijarMensaje(QString chatId);
    QCoro::Task<std::optional<QString>> alternarDestacado(QString chatId, Json message);
    QCoro::Task<std::optional<QString>> quitarDestacado(QString chatId, QString messageId);

private:
    // The starred-list entry of that message id and its position.
    std::optional<std::pair<size_t, MensajeDestacado>> entradaDestacada(const QString& messageId) const;
    // Inserts an entry at that position, or at the end when the list is shorter.
    void devolverEntrada(size_t posicion, MensajeDestacado entrada);
    int cambiosDelFijado(const QString& chatId) const;

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    std::vector<MensajeDestacado> destacados_;
    bool destacadosListos_ = false;
    bool cargandoDestacados_ = false;
    std::map<QString, int> cambiosDeFijado_;
};

}  // namespace tolvan

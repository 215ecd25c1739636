#pragma once

// The group information dialog's changes to the active group: its name, who manages it,
// whether it accepts assistants, its members and administrators, its photo, the assistants'
// links, leaving it and deleting it. Settings and members change at once and are put back
// when the server refuses; leaving, deleting and the photo wait for the server.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class ElegidorDeImagenes;

class AdministracionDeGrupos {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The chat the dialog acts on, taken at the start of each operation.
        virtual QString idDelChatActivo() const = 0;
        // A copy of the held chat.
        virtual std::optional<Json> grupo(const QString& chatId) const = 0;
        // Applies `cambio` to the held chat in memory; false when it is not held.
        virtual bool cambiarGrupo(const QString& chatId, const std::function<void(Json&)>& cambio) = 0;
        // Takes the chat out of the list and the store (and notifies).
        virtual void quitarGrupo(const QString& chatId) = 0;
        // Reloads the active chat's access links.
        virtual QCoro::Task<void> recargarEnlaces() = 0;
        // Asks the user for a picture; nullptr when none can be picked.
        virtual ElegidorDeImagenes* elegidor() const = 0;
    };

    AdministracionDeGrupos(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    // Each answers nothing, or the text of a toast.
    QCoro::Task<std::optional<QString>> renombrar(QString nombre);
    QCoro::Task<std::optional<QString>> soloAdministradores(bool soloAdmins);
    QCoro::Task<std::optional<QString>> permitirAsistentes(bool permitidos);
    QCoro::Task<std::optional<QString>> agregarMiembro(QString userId, QString nombre);
    QCoro::Task<std::optional<QString>> quitarMiembro(QString userId);
    QCoro::Task<std::optional<QString>> hacerAdministrador(QString userId, bool esAdmin);
    QCoro::Task<std::optional<QString>> salir();
    QCoro::Task<std::optional<QString>> eliminar();
    // A new photo from the gallery or the camera, or from a file; the group of the start
    // gets it even when another chat is opened meanwhile.
    QCoro::Task<std::optional<QString>> elegirFoto(bool desdeLaCamara);
    QCoro::Task<std::optional<QString>> elegirFotoDeArchivo();
    // Nothing, or "No se pudo quitar la foto del grupo"; the photo stays until the server agreed.
    QCoro::Task<std::optional<QString>> quitarFoto();
    // An access link of the active chat (an assistant's, mine, or another's); false on failure.
    QCoro::Task<bool> sacarAgente(Json enlace);
    // The server's copy of a chat: its group keys replace the held ones.
    void aplicarCambioDelChat(const Json& chat);

private:
    // The confirmation of an optimistic change: on success the server's copy of the chat is
    // applied (when it answers one); on a refusal `deshacer` runs, the views are notified and
    // the text is the server's message or `texto` with the usual advice.
    QCoro::Task<std::optional<QString>> confirmar(QCoro::Task<Json> pedido, std::function<void()> deshacer,
                                                  QString texto);
    QCoro::Task<std::optional<QString>> confirmar(QCoro::Task<void> pedido, std::function<void()> deshacer,
                                                  QString texto);
    // Sets the key of the active group; the undo that puts the old value back (or nothing
    // when the group is not held). The chat id is `chatId`'s.
    std::optional<std::function<void()>> ponerClave(const QString& chatId, const char* clave, Json valor);
    // Changes the active group's member list with `cambio` (which says whether it changed
    // anything); the undo puts the list from before back.
    std::function<void()> cambiarMiembros(const QString& chatId, const std::function<bool(Json&)>& cambio);
    void fallo(const QString& texto, const std::exception_ptr& error) const;
    // Puts the uploaded photo on the group: the upload's relative URL, then the change.
    QCoro::Task<std::optional<QString>> ponerFoto(QString chatId, QCoro::Task<QString> subida);
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan

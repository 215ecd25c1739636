#pragma once

// Editing, deleting and reporting the messages of the open chat, and the rights that decide
// what the screens offer. Edits and deletions show at once; an edit the server accepted is
// written to the local store, so that a restart shows it; a failure reloads the chat from
// the server, or drops locally a message the server no longer has. A bulk delete asks the
// server for at most four messages at a time.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AccesoAlServidor;

class EdicionYBorrado {
public:
    // What it needs of the controller. Messages are named by chat id and message id and
    // looked up again on every call.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        virtual int64_t ventanaDeBorradoMs() const = 0;
        // A copy of the loaded message, or nothing.
        virtual std::optional<Json> mensaje(const QString& chatId, const QString& id) const = 0;
        // In memory only; the local store is written by the caller when it says so.
        virtual void reemplazarMensaje(const QString& chatId, const QString& id, const Json& mensaje) = 0;
        // Removes every loaded entry with that id (tombstones too), in memory only.
        virtual void quitarMensaje(const QString& chatId, const QString& id) = 0;
        virtual void borrarDelAlmacen(const QString& chatId, const QString& id) = 0;
        // Writes the message to the local store (the write starts at once, after those asked
        // for before it).
        virtual void guardarEnElAlmacen(const QString& chatId, const Json& mensaje) = 0;
        // The unsent message of the active chat, with its upload, queue turn and stored copy.
        virtual void quitarNoEnviado(const QString& id) = 0;
        virtual void sacarDeDestacados(const QString& id) = 0;
        virtual void desfijarSiEsElFijado(const QString& chatId, const QString& id) = 0;
        // The selected messages of the active chat in the chat's order.
        virtual JsonList seleccionadosEnOrden() const = 0;
        virtual void deseleccionar(const QString& id) = 0;
        virtual void limpiarSeleccion() = 0;
        // Selects those ids that are loaded in that chat and selectable.
        virtual void volverASeleccionar(const QString& chatId, const std::vector<QString>& ids) = 0;
        // The chat's preview text ("lastMessage"), or nothing.
        virtual std::optional<QString> vistaPrevia(const QString& chatId) const = 0;
        // The preview after an edit or a deletion of `mensaje`; true (and the chat stored) when
        // it changed.
        virtual bool aplicarEdicionAVistaPrevia(const QString& chatId, const Json& mensaje) = 0;
        virtual bool aplicarBorradoAVistaPrevia(const QString& chatId, const Json& mensaje) = 0;
        // Sets the preview text and stores the chat.
        virtual void ponerVistaPrevia(const QString& chatId, const QString& texto) = 0;
        virtual void avisarMensajesDe(const QString& chatId) = 0;
        // Puts `original` back when the loaded message with its id is still `puesto` (with no
        // `puesto`: when none with its id is loaded, where its time puts it). A change heard
        // from the server meanwhile stays.
        virtual void devolver(const QString& chatId, const Json& original, const std::optional<Json>& puesto) = 0;
        // The chat's messages again from the server (those newer than the synchronised ones).
        virtual QCoro::Task<void> recargar(QString chatId) = 0;
    };

    EdicionYBorrado(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), a_(anfitrion) {}

    // Mine, not deleted, sent (neither "failed" nor "pending"), with a numeric "createdAtMs"
    // and younger than the window (strictly).
    static bool puedoBorrarParaTodos(const Json& mensaje, int64_t ahoraMs, int64_t ventanaDeBorradoMs);
    // A "user" message that may be deleted for everyone and is younger than the edit window.
    static bool puedoEditar(const Json& mensaje, int64_t ahoraMs, int64_t ventanaDeBorradoMs,
                            int64_t ventanaDeEdicionMs);
    // At least one selected message is sent, and every sent one may be deleted for everyone.
    static bool puedoBorrarSeleccionParaTodos(const JsonList& seleccionados, int64_t ahoraMs,
                                              int64_t ventanaDeBorradoMs);
    // The Spanish reason of a failed delete.
    static QString motivoDeBorradoFallido(std::exception_ptr error);
    // The message as a tombstone: deleted, empty text, type "user", no media.
    static Json lapida(Json mensaje);

    // Nothing on success (or when there is nothing to do), else a text for a toast.
    QCoro::Task<std::optional<QString>> editMessage(QString messageId, QString texto);
    QCoro::Task<std::optional<QString>> deleteMessage(QString messageId, bool paraTodos);
    QCoro::Task<ResultadoDeBorrado> eliminarVarios(bool paraTodos);
    QCoro::Task<std::optional<QString>> denunciarMensaje(QString messageId, QString motivo, QString detalles);

    // The most delete requests a bulk delete has in flight.
    static constexpr size_t kBorradosALaVez = 4;

private:
    struct Lote;
    // One of the bulk delete's workers: takes ids off the shared queue until it is empty.
    QCoro::Task<void> trabajar(std::shared_ptr<Lote> lote, QString chatId, std::shared_ptr<AccesoAlServidor> servidor,
                               std::weak_ptr<int> vivo);

    ContextoDeLaSesion& contexto_;
    Anfitrion& a_;
};

}  // namespace tolvan

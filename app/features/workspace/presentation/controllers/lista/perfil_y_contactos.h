#pragma once

// The profile panel's changes (name, phone, photo removal, account deletion), the contact
// list and the people search, and the own notes chat.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/controllers/lista/perfil_propio.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class AccesoAlServidor;
class ElegidorDeImagenes;

class PerfilYContactos {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Replaces the contacts and writes copies to the store without waiting.
        virtual void ponerContactos(JsonList contactos) = 0;
        // Puts the own notes chat in the list (replacing a held copy, whose loaded messages
        // it keeps) and opens it.
        virtual void abrirChatPropio(Json chat) = 0;
        virtual void ponerUltimoError(const QString& texto) = 0;
        // Asks the user for a picture; nullptr when none can be picked.
        virtual ElegidorDeImagenes* elegidor() const = 0;
    };

    PerfilYContactos(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), anfitrion_(anfitrion) {}

    // Each answers nothing, or the text of a toast.
    QCoro::Task<std::optional<QString>> guardarPerfil(std::optional<QString> nombre, std::optional<QString> telefono);
    // A new photo from the camera or the gallery.
    QCoro::Task<std::optional<QString>> subirFoto(bool desdeLaCamara);
    QCoro::Task<std::optional<QString>> quitarFoto();
    QCoro::Task<std::optional<QString>> eliminarCuenta();
    // The server's user map changes the profile.
    void aplicarUsuario(const Json& usuario);
    QCoro::Task<void> refrescarContactos();
    QCoro::Task<JsonList> buscarPersonas(QString consulta);
    QCoro::Task<void> abrirChatPropio();

    // The signed-in user's profile; set without notifying.
    const PerfilPropio& perfil() const { return perfil_; }
    void ponerPerfil(PerfilPropio perfil) { perfil_ = std::move(perfil); }

    // True while a profile change is being saved (server mode).
    bool ocupado() const { return ocupado_; }
    const QString& info() const { return info_; }
    void ponerInfo(const QString& info);
    const QString& busquedaDeContactos() const { return busqueda_; }
    void ponerBusquedaDeContactos(const QString& texto);

private:
    // What one profile request changes: name, phone, photo address ("" removes it), or a
    // picture to upload first whose address becomes the photo.
    struct CambioDePerfil {
        std::optional<QString> nombre;
        std::optional<QString> telefono;
        std::optional<QString> foto;
        std::optional<ElegidorDeImagenes::Imagen> imagen;
    };
    // Sends the change with the busy flag up and applies the answered user; the failure's
    // text (the server's, else `textoDeFallo` and the connection advice), or nothing.
    QCoro::Task<std::optional<QString>> enviarPerfil(std::shared_ptr<AccesoAlServidor> servidor, CambioDePerfil cambio,
                                                     QString textoDeFallo);
    void ponerOcupado(bool ocupado);
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
    // The demo workspace's user until a server's profile arrives.
    PerfilPropio perfil_{QStringLiteral("Renata P."), {}, {}, std::nullopt, QStringLiteral("R")};
    bool ocupado_ = false;
    QString info_;
    QString busqueda_;
};

}  // namespace tolvan

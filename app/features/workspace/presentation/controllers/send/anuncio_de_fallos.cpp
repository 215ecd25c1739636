/*
 * Decides whether and how a failed send is announced, in up to three steps: read the mode, probe
 * for internet if the mode asks for it, then read the phrase. The message is looked up anew at
 * each step, because it may change or vanish during the probe.
 */
#include "features/workspace/presentation/controllers/send/anuncio_de_fallos.h"

#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

bool sigueFallido(const Json& m) {
    if (!m.is_object()) return false;
    const auto it = m.find("status");
    return it != m.end() && it->is_string() && it->get<std::string>() == "failed";
}

}  // namespace

AnuncioDeFallos::AnuncioDeFallos(ContextoDelControlador& contexto, Anfitrion& anfitrion)
    : contexto_(contexto), anfitrion_(anfitrion) {}

AnuncioDeFallos::~AnuncioDeFallos() = default;

QCoro::Task<void> AnuncioDeFallos::anunciar(QString chatId, QString messageId) {
    if (descartado()) co_return;
    const bool conectado = anfitrion_.conectado();
    ModoDeAnuncio modo = ModoDeAnuncio::ninguno;
    anfitrion_.verMensaje(chatId, messageId, [&](const Json& m) { modo = modoDeAnuncio(m, conectado); });
    if (modo == ModoDeAnuncio::ninguno) co_return;

    if (modo == ModoDeAnuncio::trasProbarInternet) {
        std::weak_ptr<int> vida = vida_;
        std::optional<bool> hay;
        try {
            auto sonda = anfitrion_.hayInternet();
            hay = co_await std::move(sonda);
        } catch (...) {
            // A probe that throws leaves the optional empty, which is not equal to false below, so
            // the recorded cause stays.
            hay.reset();
        }
        // This object may have been destroyed during the wait; no member may be touched before
        // this check.
        if (!vida.lock()) co_return;
        if (hay == false) {
            bool sinInternet = false;
            anfitrion_.cambiarMensaje(chatId, messageId, [&](Json& m) { sinInternet = aplicarSinInternet(m); });
            if (sinInternet) anfitrion_.guardarNoEnviado(chatId, messageId);
        }
    }

    // Checked again, since the wait may have let the controller be disposed, another chat be
    // opened or the message leave the failed state.
    if (descartado()) co_return;
    if (contexto_.chatActivoId() != chatId) co_return;
    std::optional<QString> frase;
    anfitrion_.verMensaje(chatId, messageId, [&](const Json& m) {
        if (sigueFallido(m)) frase = fraseDeFalloDe(m);
    });
    if (frase) anfitrion_.alExplicarFallo(chatId, messageId, *frase);
}

}  // namespace tolvan

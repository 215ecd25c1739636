#include "features/workspace/presentation/controllers/send/anuncio_de_fallos.h"

#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

bool sigueFallido(const Json* m) {
    if (!m || !m->is_object()) return false;
    const auto it = m->find("status");
    return it != m->end() && it->is_string() && it->get<std::string>() == "failed";
}

}  // namespace

AnuncioDeFallos::AnuncioDeFallos(Enlaces enlaces) : enlaces_(std::move(enlaces)) {}

AnuncioDeFallos::~AnuncioDeFallos() = default;

QCoro::Task<void> AnuncioDeFallos::anunciar(QString chatId, QString messageId) {
    if (descartado()) co_return;
    const Json* m = mensaje(chatId, messageId);
    if (!m) co_return;
    const bool conectado = enlaces_.conectado && enlaces_.conectado();
    const ModoDeAnuncio modo = modoDeAnuncio(*m, conectado);
    if (modo == ModoDeAnuncio::ninguno) co_return;

    if (modo == ModoDeAnuncio::trasProbarInternet && enlaces_.hayInternet) {
        std::weak_ptr<int> vida = vida_;
        std::optional<bool> hay;
        try {
            auto sonda = enlaces_.hayInternet();
            hay = co_await std::move(sonda);
        } catch (...) {
            hay.reset();
        }
        if (!vida.lock()) co_return;
        if (hay == false) {
            Json* actual = mensaje(chatId, messageId);
            if (actual && aplicarSinInternet(*actual) && enlaces_.guardarNoEnviado)
                enlaces_.guardarNoEnviado(chatId, *actual);
        }
    }

    if (descartado()) co_return;
    const QString activo = enlaces_.chatActivoId ? enlaces_.chatActivoId() : QString();
    const Json* actual = mensaje(chatId, messageId);
    if (activo != chatId || !sigueFallido(actual)) co_return;
    if (enlaces_.alExplicarFallo) enlaces_.alExplicarFallo(chatId, messageId, fraseDeFalloDe(*actual));
}

}  // namespace tolvan

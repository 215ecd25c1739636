/*
 * Runs people searches as the text changes and keeps the state their view reads. ponerTexto
 * cancels the waiting timer, then clears everything, asks at once or schedules buscarAhora. That
 * method gives the request the next number, marks it as current in vigente_ and starts the
 * coroutine buscar, which checks the number again once the answer is there.
 */
#include "features/workspace/presentation/viewmodels/buscador_con_pausa.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

QString textoDeFalloDeBusqueda() { return QStringLiteral("No se pudo buscar. Revisá la conexión y probá de nuevo."); }

PersonaEncontrada PersonaEncontrada::deMapa(const Json& usuario) {
    PersonaEncontrada p;
    p.id = textoDe(usuario, "id").value_or(QString());
    p.name = textoDe(usuario, "name").value_or(QString());
    p.username = textoDe(usuario, "username").value_or(QString());
    p.avatarUrl = textoDe(usuario, "avatarUrl").value_or(QString());
    return p;
}

BuscadorConPausa::BuscadorConPausa(Fuente& fuente, Clock& clock, int64_t pausaMs, QObject* parent)
    : QObject(parent), fuente_(fuente), clock_(clock), pausaMs_(pausaMs) {}

BuscadorConPausa::~BuscadorConPausa() = default;

bool BuscadorConPausa::textoSuficiente() const { return texto_.trimmed().size() >= kMinimoDeLetras; }

// Request numbers start at 1, so setting vigente_ to 0 matches no request and drops whatever is
// still under way. A text that is long enough leaves vigente_ alone until the new request starts,
// so an earlier answer can still show during the pause.
void BuscadorConPausa::ponerTexto(const QString& texto) {
    texto_ = texto;
    pausa_.cancel();
    if (textoSuficiente()) {
        if (pausaMs_ <= 0) {
            buscarAhora();
            return;
        }
        pausa_ = clock_.singleShot(pausaMs_, [this] { buscarAhora(); });
        return;
    }
    // A request still on its way answers a text that is gone.
    vigente_ = 0;
    buscando_ = false;
    resultados_.clear();
    error_.reset();
    Q_EMIT cambiado();
}

void BuscadorConPausa::buscarAhora() {
    const int numero = ++secuencia_;
    vigente_ = numero;
    buscando_ = true;
    Q_EMIT cambiado();
    buscar(numero, texto_);
}

QCoro::Task<void> BuscadorConPausa::buscar(int numero, QString texto) {
    // Taken before the wait, because the object may be destroyed during it. Afterwards expired()
    // has to be tested first: vigente_ is a member and may be read only while the object lives.
    const std::weak_ptr<int> vivo = vida_;
    JsonList respuesta;
    std::optional<QString> fallo;
    try {
        auto pedido = fuente_.buscar(texto);
        respuesta = co_await pedido;
    } catch (const ApiException& e) {
        // The server's own words when it answered; the advice when it could not be reached.
        fallo = e.statusCode && !e.message.trimmed().isEmpty() ? e.message : textoDeFalloDeBusqueda();
    } catch (...) {
        fallo = textoDeFalloDeBusqueda();
    }
    // Only the newest request's answer counts; an older one that arrives late is dropped.
    if (vivo.expired() || numero != vigente_) co_return;
    buscando_ = false;
    error_ = fallo;
    // After a failure respuesta is empty, so the error also removes the results of the previous
    // search.
    resultados_.clear();
    for (const auto& u : respuesta)
        if (u.is_object()) resultados_.push_back(PersonaEncontrada::deMapa(u));
    Q_EMIT cambiado();
}

QCoro::Task<JsonList> FuenteDelWorkspace::buscar(QString texto) {
    auto pedido = controller_.buscarPersonasOFallar(std::move(texto));
    JsonList r = co_await pedido;
    co_return r;
}

}  // namespace tolvan

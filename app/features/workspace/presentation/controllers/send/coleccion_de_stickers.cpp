/*
 * Keeps the user's stickers in memory as a list of URLs with sets of favourite and animated ones,
 * and changes them through acceso_. Uploading and adopting add the sticker remotely and then
 * reload the whole collection, while marking a favourite changes the local copy first and undoes
 * it on failure. The operations are coroutines that may outlive the object, so they test a weak
 * handle after waiting, before they use its members. Without acceso_ they end at once with an
 * empty or false result.
 */
#include "features/workspace/presentation/controllers/send/coleccion_de_stickers.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

ColeccionDeStickers::ColeccionDeStickers(std::unique_ptr<AccesoAStickers> acceso, FabricaDeStickers fabrica,
                                         ContextoDelControlador& contexto)
    : acceso_(std::move(acceso)), fabrica_(std::move(fabrica)), contexto_(contexto) {}

ColeccionDeStickers::~ColeccionDeStickers() = default;

bool ColeccionDeStickers::tengoSticker(const std::optional<QString>& mediaUrl) const {
    return mediaUrl && misStickers_.contains(*mediaUrl);
}

bool ColeccionDeStickers::esStickerFavorito(const std::optional<QString>& mediaUrl) const {
    return mediaUrl && favoritos_.count(*mediaUrl) > 0;
}

QCoro::Task<void> ColeccionDeStickers::loadStickers(bool forzar) {
    // A finished load is reused unless forced. A failed one leaves cargados_ as it was, so after a
    // failed first load the next plain call tries again.
    if (!acceso_ || (cargados_ && !forzar)) co_return;
    std::weak_ptr<int> vida = vida_;
    std::vector<Json> lista;
    try {
        auto pedido = acceso_->stickers();
        lista = co_await std::move(pedido);
    } catch (...) {
        if (vida.lock())
            logLine("stickers",
                    QStringLiteral("no pude traer la colección: ") + textoDeError(std::current_exception()));
        co_return;
    }
    if (!vida.lock()) co_return;
    // The new values are built in locals and moved in together, so notificar() runs with the list
    // and both sets from the same answer.
    QStringList urls;
    std::set<QString> favoritos;
    std::set<QString> animados;
    for (const Json& entrada : lista) {
        const QString url = textoDe(entrada, "mediaUrl").value_or(QString());
        if (!url.isEmpty()) urls.append(url);
        if (esVerdadero(entrada, "favorite")) favoritos.insert(url);
        if (esVerdadero(entrada, "animated")) animados.insert(url);
    }
    misStickers_ = std::move(urls);
    favoritos_ = std::move(favoritos);
    animados_ = std::move(animados);
    cargados_ = true;
    notificar();
}

// The arguments are taken by value because the coroutine needs them after it suspends, when the
// caller's own may be gone.
QCoro::Task<std::optional<QString>> ColeccionDeStickers::uploadSticker(QByteArray bytes, std::optional<QRect> recorte) {
    if (!acceso_) co_return std::nullopt;
    std::weak_ptr<int> vida = vida_;
    try {
        std::optional<StickerHecho> hecho;
        if (fabrica_) {
            auto fabricar = fabrica_(std::move(bytes), recorte);
            hecho = co_await std::move(fabricar);
        }
        if (!vida.lock()) co_return std::nullopt;
        // Reached both when the factory returns nothing and when there is no factory, so without
        // one nothing is uploaded.
        if (!hecho) {
            logLine("stickers", "la imagen no se pudo decodificar");
            co_return std::nullopt;
        }
        const QString nombre = hecho->animado ? QStringLiteral("sticker.gif") : QStringLiteral("sticker.png");
        auto subida = acceso_->subirBytes(std::move(hecho->bytes), nombre);
        const QString url = co_await std::move(subida);
        // If the object went away during the upload, the sticker isn't added to the collection and
        // the caller gets no URL.
        if (!vida.lock()) co_return std::nullopt;
        auto alta = acceso_->addSticker(url, std::nullopt);
        co_await std::move(alta);
        if (!vida.lock()) co_return std::nullopt;
        auto recarga = loadStickers(true);
        co_await std::move(recarga);
        // loadStickers() logs a failed fetch instead of throwing it, so the URL is returned even
        // when the reload brought nothing: the sticker itself was added.
        co_return url;
    } catch (...) {
        if (vida.lock())
            logLine("stickers", QStringLiteral("no pude subirlo: ") + textoDeError(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ColeccionDeStickers::adoptSticker(QString mediaUrl) {
    if (!acceso_ || mediaUrl.isEmpty()) co_return false;
    std::weak_ptr<int> vida = vida_;
    try {
        auto alta = acceso_->addSticker(mediaUrl, std::nullopt);
        co_await std::move(alta);
    } catch (...) {
        if (vida.lock())
            logLine("stickers", QStringLiteral("no pude adoptarlo: ") + textoDeError(std::current_exception()));
        co_return false;
    }
    // The sticker was already added, so the answer is true even when the object is gone; just the
    // reload is skipped.
    if (!vida.lock()) co_return true;
    auto recarga = loadStickers(true);
    co_await std::move(recarga);
    co_return true;
}

QCoro::Task<bool> ColeccionDeStickers::marcarStickerFavorito(QString mediaUrl, bool favorito) {
    if (!acceso_ || mediaUrl.isEmpty()) co_return false;
    std::weak_ptr<int> vida = vida_;
    // These copies are what a failed request puts back.
    const std::set<QString> favoritosAntes = favoritos_;
    const QStringList listaAntes = misStickers_;

    std::set<QString> favoritos = favoritosAntes;
    QStringList lista = listaAntes;
    if (favorito) {
        favoritos.insert(mediaUrl);
        // With the list [a], marking b shows [b, a] at once, and a failure returns it to [a].
        // Unmarking takes the URL out of the favourites but leaves it in the list.
        if (!lista.contains(mediaUrl)) lista.prepend(mediaUrl);
    } else {
        favoritos.erase(mediaUrl);
    }
    favoritos_ = std::move(favoritos);
    misStickers_ = std::move(lista);
    // Notifies before the request, so the change shows without waiting for the answer; success
    // needs no second notice.
    notificar();

    try {
        auto alta = acceso_->addSticker(mediaUrl, favorito);
        co_await std::move(alta);
    } catch (...) {
        // Without the object there is no state to restore, and touching its members would be a use
        // after destruction.
        if (!vida.lock()) co_return false;
        logLine("stickers", QStringLiteral("no pude cambiar el favorito: ") + textoDeError(std::current_exception()));
        favoritos_ = favoritosAntes;
        misStickers_ = listaAntes;
        notificar();
        co_return false;
    }
    co_return true;
}

}  // namespace tolvan

#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/multimedia/services/fabrica_de_stickers.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tolvan {

// The server calls the sticker collection makes (the workspace repository in the
// program, a fake in tests).
class AccesoAStickers {
public:
    virtual ~AccesoAStickers() = default;
    // GET "/api/stickers": the sticker maps of the user's collection.
    virtual QCoro::Task<std::vector<Json>> stickers() = 0;
    // POST "/api/stickers" with "mediaUrl" and, when given, "favorite".
    virtual QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) = 0;
    // Uploads bytes from memory under a file name; gives the relative media URL.
    virtual QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre) = 0;
};

// The user's personal sticker collection, identified by media URLs: the list in the
// server's order, the favourites and the animated ones, with the server access and the
// sticker maker it works with. Every change replaces the values (a view holding an old copy
// is not disturbed) and is followed by one notification.
class ColeccionDeStickers {
public:
    // Without access (demo mode) nothing is loaded and every change gives false. The owner
    // (notified when the collection changed) outlives the collection.
    ColeccionDeStickers(std::unique_ptr<AccesoAStickers> acceso, FabricaDeStickers fabrica,
                        ContextoDelControlador& contexto);
    ~ColeccionDeStickers();
    ColeccionDeStickers(const ColeccionDeStickers&) = delete;
    ColeccionDeStickers& operator=(const ColeccionDeStickers&) = delete;

    const QStringList& misStickers() const { return misStickers_; }
    const std::set<QString>& favoritos() const { return favoritos_; }
    const std::set<QString>& animados() const { return animados_; }
    bool stickersCargados() const { return cargados_; }

    bool tengoSticker(const std::optional<QString>& mediaUrl) const;
    bool esStickerFavorito(const std::optional<QString>& mediaUrl) const;

    // Loads the collection unless it was loaded already (or `forzar`); a failure is only
    // logged and leaves the collection as it was.
    QCoro::Task<void> loadStickers(bool forzar = false);
    // Makes a sticker from the picture, uploads it, adds it to the collection and
    // reloads; the new media URL, or none when no sticker was made.
    QCoro::Task<std::optional<QString>> uploadSticker(QByteArray bytes, std::optional<QRect> recorte = std::nullopt);
    // Adds a sticker seen in a chat to the collection.
    QCoro::Task<bool> adoptSticker(QString mediaUrl);
    // Sets or clears a favourite at once (a new favourite not in the collection joins it at
    // the front); the server's refusal puts the previous values back.
    QCoro::Task<bool> marcarStickerFavorito(QString mediaUrl, bool favorito);

private:
    void notificar() { contexto_.notificar(); }

    std::unique_ptr<AccesoAStickers> acceso_;
    FabricaDeStickers fabrica_;
    ContextoDelControlador& contexto_;
    QStringList misStickers_;
    std::set<QString> favoritos_;
    std::set<QString> animados_;
    bool cargados_ = false;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan

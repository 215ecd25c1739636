/*
 * Walks the feed towards a message by scrolling, building rows and measuring again, then centres
 * it and holds the highlighted id until a timer clears it. Each pass compares the target's index
 * in ids with those of the built rows to choose direction and step. mostrar falls back on irA for
 * a row that is not built, and cambiado tells listeners to read resaltado again.
 */
#include "features/workspace/presentation/widgets/feed/feed_navigator.h"

#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include <QHash>

#include <algorithm>

namespace tolvan {

FeedNavigator::FeedNavigator(ChatFeed& feed, QObject* parent) : QObject(parent), feed_(&feed) {
    temporizador_.setSingleShot(true);
    connect(&temporizador_, &QTimer::timeout, this, [this] {
        resaltado_.clear();
        Q_EMIT cambiado();
    });
}

bool FeedNavigator::irA(const QString& id, const QStringList& ids, bool /*animar*/, int duracion, bool resaltar) {
    pasos_ = 0;
    const qsizetype a = ids.indexOf(id);
    if (a < 0 || !feed_ || feed_->viewport()->height() <= 0) return false;
    QHash<QString, qsizetype> posiciones;
    for (qsizetype i = 0; i < ids.size(); ++i) posiciones.insert(ids[i], i);
    feed_->construirVisibles();
    while (!feed_->construidos().contains(id)) {
        if (pasos_ >= kPasosMaximos) return false;
        qsizetype lo = -1, hi = -1, k = 0;
        for (const QString& construido : feed_->construidos()) {
            const auto it = posiciones.constFind(construido);
            if (it == posiciones.cend()) continue;
            lo = lo < 0 ? *it : std::min(lo, *it);
            hi = std::max(hi, *it);
            ++k;
        }
        if (k == 0) return false;
        const bool haciaAtras = a < lo;
        const double distancia = static_cast<double>(haciaAtras ? lo - a : a - hi);
        // distancia / k is how many built stretches away the target lies. With a 600 px viewport,
        // 20 rows built and the target 70 rows off, the step is 0.8 × 3.5 × 600 = 1680 px.
        const double paso = feed_->viewport()->height() * std::max(0.8, 0.8 * distancia / static_cast<double>(k));
        const double actual = feed_->desdeAbajo();
        // A larger distance from the bottom shows older messages.
        const double nuevo = std::clamp(haciaAtras ? actual + paso : actual - paso, 0.0, feed_->maximo());
        // The clamp left the position at an end of the list, so another pass would measure the
        // same rows.
        if (nuevo == actual) return false;
        feed_->desplazarA(nuevo);
        feed_->construirVisibles();
        ++pasos_;
    }
    // Lit before centring, so the highlight starts even if centrarEn answers false.
    if (resaltar) _prender(id, duracion);
    return feed_->centrarEn(id);
}

bool FeedNavigator::mostrar(const QString& id, const QStringList& ids, bool animar) {
    if (!feed_) return false;
    feed_->construirVisibles();
    if (!feed_->construidos().contains(id)) return irA(id, ids, animar, kDuracionPorDefecto, false);
    return feed_->mostrarEntero(id);
}

void FeedNavigator::_prender(const QString& id, int duracion) {
    // Stopped first so that an earlier highlight's timeout cannot clear this one early.
    temporizador_.stop();
    resaltado_ = id;
    Q_EMIT cambiado();
    temporizador_.start(duracion);
}

}  // namespace tolvan

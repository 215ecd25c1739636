#pragma once

// What the lists of cards that make only the cards near the view share (the people grid,
// the teams' columns).

#include <QPoint>
#include <QString>
#include <QWidget>

#include <map>
#include <set>
#include <utility>

namespace tolvan {

// The rows of `contenido` (in its own coordinates, from–to) within half a view's height of
// what `vista` shows: the cards there are made ahead of the scroll. `sinVista` without one.
inline std::pair<int, int> franjaCercaDeLaVista(const QWidget& contenido, const QWidget* vista,
                                                std::pair<int, int> sinVista) {
    if (!vista || !contenido.window()) return sinVista;
    const QWidget* ventana = contenido.window();
    const int arriba = vista->mapTo(ventana, QPoint(0, 0)).y() - contenido.mapTo(ventana, QPoint(0, 0)).y();
    return {arriba - vista->height() / 2, arriba + vista->height() * 3 / 2};
}

// Drops the cards whose key is not in `quedan`: hidden at once, deleted on a later turn (a
// click on one may be under way).
template <typename Tarjeta>
void soltarLasDemas(std::map<QString, Tarjeta*>& hechas, const std::set<QString>& quedan) {
    for (auto it = hechas.begin(); it != hechas.end();) {
        if (quedan.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->hide();
        it->second->setObjectName(QString());
        it->second->deleteLater();
        it = hechas.erase(it);
    }
}

}  // namespace tolvan

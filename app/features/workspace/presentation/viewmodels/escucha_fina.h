#pragma once

// Keeps large lists (the chat list, the feed) from rebuilding on every event.
// - EscuchaFina rebuilds a view only for the narrow signals it cares about (a chat's or a
//   user's), and for the controller's general change only when a value it selects changed.
//   Several signals in one turn of the event loop cause one rebuild.
// - SoloSiCambia keeps a built value and gives it again until its inputs change.

#include "features/workspace/presentation/controllers/aviso_fino.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tolvan {

class EscuchaFina final : public QObject {
public:
    // The key this view cares about for a notifier (a chat or user id, or none), read at
    // each signal.
    using Clave = std::function<std::optional<QString>()>;
    struct Canal {
        AvisoFino* aviso;
        Clave clave;
    };

    // `reconstruir` runs once per turn of the event loop in which a signal concerned the view.
    explicit EscuchaFina(std::function<void()> reconstruir, QObject* parent = nullptr);

    // The fine channels. Given again with the same notifiers, the subscriptions stay and the
    // new key functions count from the next signal; otherwise everything is subscribed anew.
    void ponerCanales(std::vector<Canal> canales);
    // The general notifier (a QObject and its argument-less change signal) and what the view
    // selects of it: a change rebuilds only when the selected value is no longer equal. A
    // notifier without a selector never rebuilds the view.
    template <typename Emisor, typename Senal>
    void ponerNotificador(Emisor* notificador, Senal senal, std::function<QVariant()> selector) {
        if (notificador_ == notificador && conexionGeneral_) {
            selector_ = std::move(selector);
            return;
        }
        QObject::disconnect(conexionGeneral_);
        notificador_ = notificador;
        selector_ = std::move(selector);
        if (notificador) conexionGeneral_ = connect(notificador, senal, this, [this] { alAvisarDe(); });
    }
    // The selected value is taken again (call it when the view is built).
    void construido();

    // Subscriptions made since the last ponerCanales (for tests of their reuse).
    int suscripcionesHechas() const { return suscripciones_; }

private:
    void alAvisarDe();
    void alAvisoFino(AvisoFino* aviso);
    void pedir();

    std::function<void()> reconstruir_;
    std::vector<Canal> canales_;
    std::map<AvisoFino*, QMetaObject::Connection> conexiones_;
    QPointer<QObject> notificador_;
    QMetaObject::Connection conexionGeneral_;
    std::function<QVariant()> selector_;
    QVariant seleccionado_;
    bool pedido_ = false;
    int suscripciones_ = 0;
};

// A built value reused while its inputs stay equal (same length, each pair equal, in order);
// invalidar() (a theme change) makes the next call build again.
template <typename T>
class SoloSiCambia {
public:
    const T& valor(const QVariantList& dependencias, const std::function<T()>& construir) {
        if (!cache_ || dependencias != dependencias_) {
            dependencias_ = dependencias;
            cache_ = construir();
        }
        return *cache_;
    }
    void invalidar() { cache_.reset(); }

private:
    QVariantList dependencias_;
    std::optional<T> cache_;
};

}  // namespace tolvan

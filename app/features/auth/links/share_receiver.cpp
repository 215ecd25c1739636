/*
 * Labels and summarizes shared items, and passes them from one process-wide receiver to one
 * callback. A batch that arrives while a callback is set goes straight to it. Otherwise it joins a
 * waiting list, which a later attach hands over in a single call.
 */
#include "features/auth/links/share_receiver.h"

#include <QFileInfo>

#include <algorithm>

namespace tolvan {

QString toString(TipoCompartido tipo) {
    switch (tipo) {
        case TipoCompartido::texto:
            return QStringLiteral("TipoCompartido.texto");
        case TipoCompartido::foto:
            return QStringLiteral("TipoCompartido.foto");
        case TipoCompartido::video:
            return QStringLiteral("TipoCompartido.video");
        case TipoCompartido::archivo:
            return QStringLiteral("TipoCompartido.archivo");
    }
    return {};
}

QString resumenCompartido(const std::vector<SharedItem>& items) {
    // An empty list would satisfy the first all() test and read as "Texto", so it is answered
    // before them.
    if (items.empty()) return {};
    auto all = [&items](TipoCompartido tipo) {
        return std::all_of(items.begin(), items.end(), [tipo](const SharedItem& i) { return i.tipo == tipo; });
    };
    const QString n = QString::number(items.size());
    if (all(TipoCompartido::texto)) return QStringLiteral("Texto");
    if (all(TipoCompartido::foto)) return items.size() == 1 ? QStringLiteral("1 foto") : n + QStringLiteral(" fotos");
    if (all(TipoCompartido::video)) {
        return items.size() == 1 ? QStringLiteral("1 video") : n + QStringLiteral(" videos");
    }
    if (items.size() == 1) {
        // A single file: its name says more than a count.
        const QString name = QFileInfo(items.front().valor).fileName();
        return name.isEmpty() ? QStringLiteral("1 archivo") : name;
    }
    // Mixed kinds end here too: one text and one photo give "2 archivos".
    return n + QStringLiteral(" archivos");
}

ShareReceiver& ShareReceiver::instance() {
    static ShareReceiver receiver;
    return receiver;
}

int ShareReceiver::attach(Callback callback) {
    callback_ = std::move(callback);
    callbackId_ = ++ultimoId_;
    // Kept in a local because the callback run below may itself attach or detach and change
    // callbackId_.
    const int id = callbackId_;
    if (pendientes_) {
        std::vector<SharedItem> items = std::move(*pendientes_);
        pendientes_.reset();
        if (callback_) callback_(items);
    }
    escucharAlSistema();
    return id;
}

void ShareReceiver::detach(int id) {
    // The id of an earlier attach no longer matches, so a screen that closes late cannot clear its
    // successor's callback.
    if (id != callbackId_) return;
    callback_ = nullptr;
    callbackId_ = 0;
}

void ShareReceiver::entregar(std::vector<SharedItem> items) {
    if (items.empty()) return;
    if (callback_) {
        callback_(items);
        return;
    }
    // Batches add up in arrival order: two items, then one more, wait as three.
    if (!pendientes_) pendientes_.emplace();
    for (SharedItem& item : items) pendientes_->push_back(std::move(item));
}

void ShareReceiver::escucharAlSistema() {
    // The desktop has no share source to listen to.
}

}  // namespace tolvan
